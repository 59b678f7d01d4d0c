// Realtime through both official clients on both serializer versions: joins,
// broadcasts triggered by the app's REST calls, heartbeats, refusals, client
// broadcasts across versions, and channels closed when their token expires.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { Socket } from 'phoenix';
import { startBackend, BUYER, SELLER, sleep, userTopic, waitFor } from './support/backend.mjs';

let backend;
// The main backend closes a socket silent for a second: the clients'
// heartbeats (every 100 ms here, 25-30 s by default against 60 s) must keep
// theirs open well past that.
let short; // six-second access tokens
let buyer;
let seller;

before(async () => {
  [backend, short] = await Promise.all([startBackend(['--heartbeat-timeout', '1']), startBackend(['--token-ttl', '6'])]);
  buyer = await backend.signedIn(BUYER);
  seller = await backend.signedIn(SELLER);
});
after(async () => Promise.all([backend?.stop(), short?.stop()]));

const HEARTBEAT_MS = 100;
const wsUrl = (b) => `${b.url.replace('http', 'ws')}/realtime/v1`;

// A uniform face over the two clients: join(topic, token) resolves to
// {status, channel}; each records broadcasts, heartbeat replies and closes.
function supabasePeer(b, vsn) {
  const client = b.client({ realtime: { vsn, heartbeatIntervalMs: HEARTBEAT_MS } });
  const peer = { heartbeats: 0, socketCloses: 0, events: [] };
  // A heartbeat without its reply ("timeout") recycles the socket.
  client.realtime.onHeartbeat((status) => {
    if (status === 'ok')
      peer.heartbeats++;
    else if (status !== 'sent')
      peer.socketCloses++;
  });
  peer.join = async (topic, token) => {
    await client.realtime.setAuth(token);
    const channel = client.channel(topic, { config: { broadcast: { self: false } } });
    channel.on('broadcast', { event: '*' }, (message) => peer.events.push(message));
    channel.on('system', {}, (message) => peer.events.push({ system: message }));
    const status = await new Promise((resolve) => channel.subscribe((s) => resolve(s)));
    return { status: status === 'SUBSCRIBED' ? 'joined' : 'refused', channel, state: () => channel.state };
  };
  peer.pushToken = (token) => client.realtime.setAuth(token);
  peer.send = (channel, event, payload) => channel.send({ type: 'broadcast', event, payload });
  peer.stop = () => client.removeAllChannels().then(() => client.realtime.disconnect());
  return peer;
}

function phoenixPeer(b, vsn) {
  const json = vsn === '1.0.0'
    ? { encode: (msg, cb) => cb(JSON.stringify(msg)), decode: (raw, cb) => cb(JSON.parse(raw)) }
    : {};
  const socket = new Socket(wsUrl(b), { params: { apikey: b.key }, vsn, heartbeatIntervalMs: HEARTBEAT_MS, ...json });
  const peer = { heartbeats: 0, socketCloses: 0, events: [] };
  socket.onMessage((message) => {
    if (message.topic === 'phoenix' && message.event === 'phx_reply' && message.payload.status === 'ok')
      peer.heartbeats++;
  });
  socket.onClose(() => peer.socketCloses++);
  socket.connect();
  peer.join = (topic, token) => new Promise((resolve) => {
    const channel = socket.channel(`realtime:${topic}`, { access_token: token });
    channel.on('broadcast', (message) => peer.events.push(message));
    channel.on('system', (message) => peer.events.push({ system: message }));
    channel.join()
      .receive('ok', () => resolve({ status: 'joined', channel, state: () => channel.state }))
      .receive('error', (reason) => resolve({ status: 'refused', reason, channel, state: () => channel.state }))
      .receive('timeout', () => resolve({ status: 'timed out', channel, state: () => channel.state }));
  });
  peer.pushToken = async () => { throw new Error('not used'); };
  peer.send = (channel, event, payload) => channel.push('broadcast', { type: 'broadcast', event, payload });
  peer.stop = () => socket.disconnect();
  return peer;
}

const peers = [
  { name: 'supabase-js on 2.0.0', make: (b) => supabasePeer(b, '2.0.0') },
  { name: 'supabase-js on 1.0.0', make: (b) => supabasePeer(b, '1.0.0') },
  { name: 'phoenix on 2.0.0', make: (b) => phoenixPeer(b, '2.0.0') },
  { name: 'phoenix on 1.0.0', make: (b) => phoenixPeer(b, '1.0.0') },
];

for (const kind of peers) {
  describe(kind.name, () => {
    test('joins its own topic, hears a broadcast from a REST call and keeps its socket across heartbeats', async () => {
      const peer = kind.make(backend);
      try {
        const joined = await peer.join(userTopic(buyer.session.access_token), buyer.session.access_token);
        assert.equal(joined.status, 'joined');
        const { error } = await buyer.client.functions.invoke('user/company/product-tags', { body: { po_number: 'PO-1', cart_items: [] } });
        assert.equal(error, null);
        await waitFor(() => peer.events.some((m) => m.event === 'updateProductTag'), 5000, 'the broadcast');
        // Many heartbeat intervals, past the server's timeout: a missing reply
        // would recycle the socket, a heartbeat the server ignored would close it.
        const before = peer.heartbeats;
        await sleep(HEARTBEAT_MS * 25);
        assert.ok(peer.heartbeats - before >= 12, `heartbeat replies: ${peer.heartbeats - before}`);
        assert.equal(peer.socketCloses, 0, 'the socket was never recycled');
        assert.equal(joined.state(), 'joined');
      } finally {
        await peer.stop();
      }
    });

    test('is refused another user\'s topic', async () => {
      const peer = kind.make(backend);
      try {
        const joined = await peer.join(userTopic(seller.session.access_token), buyer.session.access_token);
        assert.equal(joined.status, 'refused');
      } finally {
        await peer.stop();
      }
    });
  });
}

test('a socket that stops heartbeating is closed after the timeout', async () => {
  const socket = new WebSocket(`${wsUrl(backend)}/websocket?apikey=${backend.key}&vsn=2.0.0`);
  const opened = Date.now();
  const closed = await new Promise((resolve) => socket.addEventListener('close', () => resolve(Date.now())));
  assert.ok(closed - opened >= 900, `closed after ${closed - opened} ms`);
  assert.ok(closed - opened < 5000, `closed after ${closed - opened} ms`);
});

test('a client broadcast reaches peers on the other serializer version', async () => {
  const topic = `room:peers-${Date.now()}`;
  const sender = supabasePeer(backend, '2.0.0'); // sends binary frames
  const receivers = [supabasePeer(backend, '1.0.0'), phoenixPeer(backend, '2.0.0')];
  try {
    const joins = await Promise.all([sender, ...receivers].map((p) => p.join(topic, buyer.session.access_token)));
    assert.deepEqual(joins.map((j) => j.status), ['joined', 'joined', 'joined']);
    await sender.send(joins[0].channel, 'ping', { n: 7 });
    for (const receiver of receivers)
      await waitFor(() => receiver.events.some((m) => m.event === 'ping' && m.payload?.n === 7), 5000, 'the ping');
  } finally {
    await Promise.all([sender, ...receivers].map((p) => p.stop()));
  }
});

test('a channel closes when its token expires unless a fresh token was pushed', async () => {
  const session = (await short.signedIn(BUYER)).session;
  const expiresAt = JSON.parse(Buffer.from(session.access_token.split('.')[1], 'base64url')).exp;
  const stale = supabasePeer(short, '2.0.0');
  const fresh = supabasePeer(short, '2.0.0');
  try {
    const topic = userTopic(session.access_token);
    const [a, b] = await Promise.all([stale.join(topic, session.access_token), fresh.join(topic, session.access_token)]);
    assert.equal(a.status, 'joined');
    assert.equal(b.status, 'joined');
    await sleep(3000);
    const refreshed = await short.client().auth.refreshSession({ refresh_token: session.refresh_token });
    assert.equal(refreshed.error, null);
    await fresh.pushToken(refreshed.data.session.access_token);
    await waitFor(() => Date.now() / 1000 > expiresAt + 0.6, 8000, 'the first token to expire');
    assert.equal(a.state(), 'closed');
    const notice = stale.events.find((m) => m.system);
    assert.match(notice?.system?.message ?? '', /Token has expired/);
    assert.equal(b.state(), 'joined');
    assert.equal(fresh.events.filter((m) => m.system).length, 0);
  } finally {
    await stale.stop();
    await fresh.stop();
  }
});
