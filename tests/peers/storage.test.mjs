// Storage through the official client: upload (multipart and raw), download,
// list, signed links, info, remove, owner refusals and bad addresses.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { startBackend, BUYER, SELLER, sleep, ownFolder } from './support/backend.mjs';

const BUCKET = 'velk-uploads';
let backend;
let buyer;
let seller;

before(async () => {
  backend = await startBackend();
  buyer = await backend.signedIn(BUYER);
  seller = await backend.signedIn(SELLER);
});
after(async () => backend?.stop());

const folder = (who = buyer) => `${ownFolder(who)}/peers/${randomUUID()}`;
const files = (who) => who.client.storage.from(BUCKET);

describe('upload and download', () => {
  const cases = [
    { name: 'a Blob (sent as multipart)', body: () => new Blob(['hello, steel'], { type: 'text/plain' }), text: 'hello, steel', type: 'text/plain' },
    { name: 'a Buffer (sent raw)', body: () => Buffer.from('raw bytes'), text: 'raw bytes', type: 'application/octet-stream', options: { contentType: 'application/octet-stream' } },
  ];
  for (const c of cases) {
    test(`${c.name} comes back byte for byte with its type`, async () => {
      const path = `${folder()}/note.txt`;
      const up = await files(buyer).upload(path, c.body(), c.options);
      assert.equal(up.error, null);
      assert.equal(up.data.path, path);
      const down = await files(buyer).download(path);
      assert.equal(down.error, null);
      assert.equal(await down.data.text(), c.text);
      assert.equal(down.data.type.split(';')[0], c.type);
    });
  }

  test('a second upload to the same name needs upsert', async () => {
    const path = `${folder()}/twice.txt`;
    assert.equal((await files(buyer).upload(path, new Blob(['one']))).error, null);
    const again = await files(buyer).upload(path, new Blob(['two']));
    assert.equal(again.error?.statusCode, '409');
    assert.equal((await files(buyer).upload(path, new Blob(['two']), { upsert: true })).error, null);
    assert.equal(await (await files(buyer).download(path)).data.text(), 'two');
  });
});

describe('list, info and remove', () => {
  test('list shows the folder level: files with metadata, subfolders without', async () => {
    const dir = folder();
    for (const name of ['b.txt', 'a.txt', 'sub/c.txt'])
      assert.equal((await files(buyer).upload(`${dir}/${name}`, new Blob([name]))).error, null);
    const { data, error } = await files(buyer).list(dir);
    assert.equal(error, null);
    assert.deepEqual(data.map((e) => e.name), ['sub', 'a.txt', 'b.txt']);
    assert.equal(data[0].id, null);
    assert.equal(data[1].metadata.size, 5);
    const limited = await files(buyer).list(dir, { limit: 1, offset: 1, search: 'txt' });
    assert.deepEqual(limited.data.map((e) => e.name), ['b.txt']);
    // Another user's objects are not listed.
    assert.deepEqual((await files(seller).list(dir)).data, []);
  });

  test('info describes an object', async () => {
    const path = `${folder()}/info.txt`;
    await files(buyer).upload(path, new Blob(['12345678'], { type: 'text/plain' }));
    const { data, error } = await files(buyer).info(path);
    assert.equal(error, null);
    assert.equal(data.size, 8);
    assert.equal(data.contentType.split(';')[0], 'text/plain');
    assert.ok(data.etag);
  });

  test('remove deletes the caller\'s objects only', async () => {
    const dir = folder();
    await files(buyer).upload(`${dir}/gone.txt`, new Blob(['x']));
    await files(buyer).upload(`${dir}/kept.txt`, new Blob(['y']));
    const refused = await files(seller).remove([`${dir}/kept.txt`]);
    assert.deepEqual(refused.data, []);
    const { data, error } = await files(buyer).remove([`${dir}/gone.txt`, `${dir}/missing.txt`]);
    assert.equal(error, null);
    assert.deepEqual(data.map((e) => e.name), [`${dir}/gone.txt`]);
    assert.ok((await files(buyer).download(`${dir}/gone.txt`)).error);
    assert.equal(await (await files(buyer).download(`${dir}/kept.txt`)).data.text(), 'y');
  });
});

describe('signed links', () => {
  test('a signed link downloads without a session and stops at its expiry', async () => {
    const path = `${folder()}/signed.txt`;
    await files(buyer).upload(path, new Blob(['signed body']));
    // Expiry is in whole seconds: two of them leave at least one to use the link.
    const { data, error } = await files(buyer).createSignedUrl(path, 2);
    assert.equal(error, null);
    const fresh = await fetch(data.signedUrl);
    assert.equal(fresh.status, 200);
    assert.equal(await fresh.text(), 'signed body');
    await sleep(3100);
    assert.equal((await fetch(data.signedUrl)).status, 400);
  });

  test('a link for one object does not open another', async () => {
    const dir = folder();
    await files(buyer).upload(`${dir}/one.txt`, new Blob(['1']));
    await files(buyer).upload(`${dir}/two.txt`, new Blob(['2']));
    const { data } = await files(buyer).createSignedUrl(`${dir}/one.txt`, 60);
    assert.equal((await fetch(data.signedUrl.replace('one.txt', 'two.txt'))).status, 400);
  });

  test('several links at once, with an error for an object the caller cannot read', async () => {
    const path = `${folder()}/many.txt`;
    await files(buyer).upload(path, new Blob(['m']));
    const mine = await files(buyer).createSignedUrls([path, 'peers/none.txt'], 60);
    assert.equal(mine.error, null);
    assert.ok(mine.data[0].signedUrl);
    assert.ok(mine.data[1].error);
    const theirs = await files(seller).createSignedUrl(path, 60);
    assert.ok(theirs.error);
  });
});

describe('refusals', () => {
  test('another user can neither read nor overwrite an object', async () => {
    const path = `${folder()}/private.txt`;
    await files(buyer).upload(path, new Blob(['mine']));
    assert.ok((await files(seller).download(path)).error);
    const overwrite = await files(seller).upload(path, new Blob(['theirs']), { upsert: true });
    assert.equal(overwrite.error?.statusCode, '403');
    assert.equal(await (await files(buyer).download(path)).data.text(), 'mine');
  });

  test('a private bucket takes objects only under the caller\'s own folder', async () => {
    const mine = ownFolder(buyer);
    const names = [
      `${ownFolder(seller)}/peers/${randomUUID()}.txt`, // another user's folder
      `duvanel/${mine.split('/')[1]}/${randomUUID()}.txt`, // another tenant
      `${mine}0/${randomUUID()}.txt`, // a folder that only starts like the caller's
      `${randomUUID()}.txt`, // no folder at all
    ];
    for (const name of names) {
      const { error } = await files(buyer).upload(name, new Blob(['x']));
      assert.equal(error?.statusCode, '403', name);
    }
    assert.equal((await files(buyer).upload(`${mine}/peers/${randomUUID()}.txt`, new Blob(['x']))).error, null);
  });

  test('an unknown bucket is "Bucket not found" for every call', async () => {
    const other = buyer.client.storage.from('no-such-bucket');
    const calls = [
      () => other.upload('a.txt', new Blob(['a'])),
      () => other.download('a.txt'),
      () => other.list(''),
      () => other.createSignedUrl('a.txt', 60),
      () => other.remove(['a.txt']),
    ];
    for (const call of calls) {
      const { error } = await call();
      assert.equal(error?.message, 'Bucket not found');
    }
  });

  const badNames = [
    { name: 'a newline', path: 'peers/a%0Ab.txt' },
    { name: 'a carriage return', path: 'peers/a%0Db.txt' },
    { name: 'a parent segment', path: 'peers/..%2F..%2Fbackend.sqlite3' },
  ];
  for (const c of badNames) {
    test(`an object name with ${c.name} is a 400`, async () => {
      const reply = await fetch(`${backend.url}/storage/v1/object/${BUCKET}/${c.path}`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${buyer.session.access_token}`, 'Content-Type': 'text/plain' },
        body: 'x',
      });
      assert.equal(reply.status, 400);
    });
  }
});
