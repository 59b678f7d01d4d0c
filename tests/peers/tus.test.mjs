// Resumable uploads through the official tus client: interrupted and resumed,
// and creation-with-upload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import * as tus from 'tus-js-client';
import { startBackend, BUYER, SELLER, ownFolder } from './support/backend.mjs';

const BUCKET = 'velk-uploads';
let backend;
let buyer;

before(async () => {
  backend = await startBackend();
  buyer = await backend.signedIn(BUYER);
});
after(async () => backend?.stop());

function bytes(size) {
  const out = Buffer.alloc(size);
  for (let i = 0; i < size; ++i)
    out[i] = (i * 31 + (i >> 7)) & 0xff;
  return out;
}

function options(who, objectName, extra = {}) {
  return {
    endpoint: `${backend.url}/storage/v1/upload/resumable`,
    headers: { authorization: `Bearer ${who.session.access_token}`, apikey: backend.key },
    metadata: { bucketName: BUCKET, objectName, contentType: 'application/octet-stream' },
    chunkSize: 64 * 1024,
    retryDelays: null,
    removeFingerprintOnSuccess: true,
    ...extra,
  };
}

const run = (data, opts) =>
  new Promise((resolve, reject) => {
    const upload = new tus.Upload(data, { ...opts, onSuccess: () => resolve(upload), onError: reject });
    upload.start();
  });

async function downloaded(objectName) {
  const { data, error } = await buyer.client.storage.from(BUCKET).download(objectName);
  assert.equal(error, null);
  return Buffer.from(await data.arrayBuffer());
}

test('an upload interrupted after its first chunk resumes where it stopped', async () => {
  const name = `${ownFolder(buyer)}/peers/${randomUUID()}/big.bin`;
  const data = bytes(200 * 1024 + 17);
  const url = await new Promise((resolve, reject) => {
    const upload = new tus.Upload(data, {
      ...options(buyer, name),
      onChunkComplete: () => {
        upload.abort();
        resolve(upload.url);
      },
      onError: reject,
    });
    upload.start();
  });
  const head = await fetch(url, { method: 'HEAD', headers: { authorization: `Bearer ${buyer.session.access_token}`, 'Tus-Resumable': '1.0.0' } });
  assert.equal(head.headers.get('upload-offset'), String(64 * 1024));

  const offsets = [];
  await run(data, { ...options(buyer, name), uploadUrl: url, onChunkComplete: (_, sent) => offsets.push(sent) });
  assert.equal(offsets[0], 128 * 1024, 'the resumed upload starts at the second chunk');
  assert.ok(data.equals(await downloaded(name)));
});

test('another user can neither read nor continue someone else\'s upload', async () => {
  const seller = await backend.signedIn(SELLER);
  const name = `${ownFolder(buyer)}/peers/${randomUUID()}/theirs.bin`;
  const url = await new Promise((resolve, reject) => {
    const upload = new tus.Upload(bytes(150 * 1024), {
      ...options(buyer, name),
      onChunkComplete: () => { upload.abort(); resolve(upload.url); },
      onError: reject,
    });
    upload.start();
  });
  const as = (who, extra = {}) => ({ authorization: `Bearer ${who.session.access_token}`, 'Tus-Resumable': '1.0.0', ...extra });
  assert.equal((await fetch(url, { method: 'HEAD', headers: as(seller) })).status, 403);
  const patch = await fetch(url, {
    method: 'PATCH',
    headers: as(seller, { 'Content-Type': 'application/offset+octet-stream', 'Upload-Offset': String(64 * 1024) }),
    body: Buffer.alloc(10),
  });
  assert.equal(patch.status, 403);
  const head = await fetch(url, { method: 'HEAD', headers: as(buyer) });
  assert.equal(head.headers.get('upload-offset'), String(64 * 1024));
});

test('an upload cannot be opened in another user\'s folder', async () => {
  const seller = await backend.signedIn(SELLER);
  const name = `${ownFolder(buyer)}/peers/${randomUUID()}/taken.bin`;
  const failed = await run(bytes(1000), options(seller, name)).then(() => null, (error) => error);
  assert.equal(failed?.originalResponse?.getStatus(), 403);
  const { error } = await buyer.client.storage.from(BUCKET).download(name);
  assert.ok(error);
});

test('creation-with-upload stores a small file in one request and leaves no upload behind', async () => {
  const name = `${ownFolder(buyer)}/peers/${randomUUID()}/small.bin`;
  const data = bytes(1000);
  const upload = await run(data, { ...options(buyer, name), uploadDataDuringCreation: true });
  assert.ok(data.equals(await downloaded(name)));
  const head = await fetch(upload.url, { method: 'HEAD', headers: { authorization: `Bearer ${buyer.session.access_token}`, 'Tus-Resumable': '1.0.0' } });
  assert.equal(head.status, 404);
});

test('creation-with-upload of a first chunk continues with the rest', async () => {
  const name = `${ownFolder(buyer)}/peers/${randomUUID()}/first-chunk.bin`;
  const data = bytes(100 * 1024);
  await run(data, { ...options(buyer, name), uploadDataDuringCreation: true });
  assert.ok(data.equals(await downloaded(name)));
});

test('the server advertises the extensions it serves', async () => {
  const reply = await fetch(`${backend.url}/storage/v1/upload/resumable`, { method: 'OPTIONS' });
  assert.deepEqual(reply.headers.get('tus-extension').split(','), ['creation', 'creation-with-upload', 'termination']);
});
