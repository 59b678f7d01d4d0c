// Sign-in, the user object, refresh rotation and replay, sign-out scopes,
// expired tokens and functions, through the official client.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { startBackend, BUYER, SELLER, sleep } from './support/backend.mjs';

let backend;
let short; // short access tokens and a one-second reuse window

before(async () => {
  [backend, short] = await Promise.all([
    startBackend(),
    startBackend(['--token-ttl', '2', '--refresh-reuse', '1']),
  ]);
});
after(async () => {
  await Promise.all([backend?.stop(), short?.stop()]);
});

describe('sign-in and the user object', () => {
  test('the password grant returns a session whose user has metadata and a creation time', async () => {
    const { session, user } = await backend.signedIn(BUYER);
    assert.ok(session.access_token && session.refresh_token);
    for (const u of [user, session.user]) {
      assert.equal(u.email, BUYER);
      assert.equal(u.app_metadata.provider, 'email');
      assert.equal(typeof u.user_metadata, 'object');
      assert.ok(!Number.isNaN(Date.parse(u.created_at)), `created_at ${u.created_at}`);
    }
  });

  test('getUser answers the same user, with a stable creation time', async () => {
    const { client, user } = await backend.signedIn(BUYER);
    const { data, error } = await client.auth.getUser();
    assert.equal(error, null);
    assert.equal(data.user.id, user.id);
    assert.deepEqual(data.user.app_metadata, user.app_metadata);
    assert.equal(data.user.created_at, user.created_at);
  });

  test('a wrong password is refused with the hosted code', async () => {
    const { error } = await backend.client().auth.signInWithPassword({ email: BUYER, password: 'not-the-password' });
    assert.equal(error.status, 400);
    assert.equal(error.code, 'invalid_credentials');
  });

  test('a burst of wrong passwords for one address is rate limited with the hosted code', async () => {
    const email = 'burst-of-guesses@demo.ferrolyn.test';
    for (let i = 0; i < 5; ++i) {
      const { error } = await backend.client().auth.signInWithPassword({ email, password: 'not-the-password' });
      assert.equal(error.code, 'invalid_credentials');
    }
    const { error } = await backend.client().auth.signInWithPassword({ email, password: 'not-the-password' });
    assert.equal(error.status, 429);
    assert.equal(error.code, 'over_request_rate_limit');
  });
});

describe('refresh', () => {
  test('each refresh rotates the token and keeps the session id', async () => {
    const { session } = await backend.signedIn(BUYER);
    const { data, error } = await backend.client().auth.refreshSession({ refresh_token: session.refresh_token });
    assert.equal(error, null);
    assert.notEqual(data.session.refresh_token, session.refresh_token);
    const sid = (t) => JSON.parse(Buffer.from(t.split('.')[1], 'base64url')).session_id;
    assert.equal(sid(data.session.access_token), sid(session.access_token));
    assert.equal(data.user.app_metadata.provider, 'email');
  });

  test('a used token replayed inside the reuse window returns the current token', async () => {
    const { session } = await backend.signedIn(BUYER);
    const first = await backend.client().auth.refreshSession({ refresh_token: session.refresh_token });
    const replay = await backend.client().auth.refreshSession({ refresh_token: session.refresh_token });
    assert.equal(replay.error, null);
    assert.equal(replay.data.session.refresh_token, first.data.session.refresh_token);
    // The current token still rotates normally afterwards.
    const next = await backend.client().auth.refreshSession({ refresh_token: first.data.session.refresh_token });
    assert.equal(next.error, null);
    assert.notEqual(next.data.session.refresh_token, first.data.session.refresh_token);
  });

  test('a replay after the window revokes the whole session', async () => {
    const { session } = await short.signedIn(BUYER);
    const first = await short.client().auth.refreshSession({ refresh_token: session.refresh_token });
    assert.equal(first.error, null);
    await sleep(2200);
    const replay = await short.client().auth.refreshSession({ refresh_token: session.refresh_token });
    assert.equal(replay.error.status, 400);
    assert.equal(replay.error.code, 'refresh_token_already_used');
    const current = await short.client().auth.refreshSession({ refresh_token: first.data.session.refresh_token });
    assert.equal(current.error.code, 'refresh_token_not_found');
  });

  test('an unknown refresh token is not found', async () => {
    const { error } = await backend.client().auth.refreshSession({ refresh_token: 'deadbeef' });
    assert.equal(error.status, 400);
    assert.equal(error.code, 'refresh_token_not_found');
  });
});

describe('sign-out scopes', () => {
  // getUser with a given token, from a client holding no session. The client
  // turns the hosted "session_not_found" into its AuthSessionMissingError.
  const userStatus = async (token) => {
    const { error } = await backend.client().auth.getUser(token);
    return error ? error.name : 'ok';
  };
  const refreshWorks = async (refresh) => !(await backend.client().auth.refreshSession({ refresh_token: refresh })).error;

  test('local ends only that session', async () => {
    const a = await backend.signedIn(SELLER);
    const b = await backend.signedIn(SELLER);
    assert.equal((await a.client.auth.signOut({ scope: 'local' })).error, null);
    assert.equal(await userStatus(a.session.access_token), 'AuthSessionMissingError');
    assert.equal(await refreshWorks(a.session.refresh_token), false);
    assert.equal(await userStatus(b.session.access_token), 'ok');
  });

  test('others ends every other session of the user', async () => {
    const a = await backend.signedIn(SELLER);
    const b = await backend.signedIn(SELLER);
    const buyer = await backend.signedIn(BUYER);
    assert.equal((await a.client.auth.signOut({ scope: 'others' })).error, null);
    assert.equal(await userStatus(a.session.access_token), 'ok');
    assert.equal(await userStatus(b.session.access_token), 'AuthSessionMissingError');
    assert.equal(await refreshWorks(b.session.refresh_token), false);
    assert.equal(await userStatus(buyer.session.access_token), 'ok');
  });

  test('global ends every session of the user', async () => {
    const a = await backend.signedIn(SELLER);
    const b = await backend.signedIn(SELLER);
    assert.equal((await a.client.auth.signOut({ scope: 'global' })).error, null);
    assert.equal(await userStatus(a.session.access_token), 'AuthSessionMissingError');
    assert.equal(await userStatus(b.session.access_token), 'AuthSessionMissingError');
    assert.equal(await refreshWorks(b.session.refresh_token), false);
  });
});

test('an expired access token gets the hosted status and code', async () => {
  const { session } = await short.signedIn(BUYER);
  await sleep(3100);
  const { error } = await short.client().auth.getUser(session.access_token);
  assert.equal(error.status, 403);
  assert.equal(error.code, 'bad_jwt');
  assert.match(error.message, /expired/);
});

describe('functions', () => {
  test('a function answers a signed-in caller', async () => {
    const { client } = await backend.signedIn(BUYER);
    const { data, error } = await client.functions.invoke('auth/session', { method: 'GET' });
    assert.equal(error, null);
    assert.ok(data.session.access_token);
  });

  test('without a token the function refuses', async () => {
    const { error } = await backend.client().functions.invoke('auth/session', { method: 'GET' });
    assert.equal(error?.name, 'FunctionsHttpError');
    assert.equal(error.context.status, 401);
  });
});
