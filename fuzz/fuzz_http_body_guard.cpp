// Outside bytes of one connection through the local backend's body guard.
// The first two bytes pick the body cap, the rest is what the client sent.
// The guard never lets a request's body bytes past the cap, and it ends in
// the same place whether the bytes arrive at once or one at a time.

#include "server/http_body_guard.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ferrolyn::devbackend {

// The guard's framing, reached without a connection.
struct HttpBodyGuardProbe {
    static bool feed(HttpBodyGuard& guard, const char* data, qint64 size) { return guard.feed(data, size); }
    static bool inBody(const HttpBodyGuard& guard)
    {
        return guard.m_state == HttpBodyGuard::State::body || guard.m_state == HttpBodyGuard::State::chunkData;
    }
    static bool atHead(const HttpBodyGuard& guard) { return guard.m_state == HttpBodyGuard::State::head; }
    static qint64 bodyCap(const HttpBodyGuard& guard) { return guard.m_bodyCap; }
    static bool sameSpot(const HttpBodyGuard& a, const HttpBodyGuard& b)
    {
        return a.m_state == b.m_state && a.m_remaining == b.m_remaining && a.m_bodySoFar == b.m_bodySoFar
               && a.m_line == b.m_line;
    }
};

} // namespace ferrolyn::devbackend

using namespace ferrolyn::devbackend;

namespace fuzz_http_body_guard_detail {

QTcpSocket* wholeSocket = nullptr;
QTcpSocket* byteSocket = nullptr;

[[noreturn]] void failWith(const char* what)
{
    std::fprintf(stderr, "fuzz_http_body_guard: %s\n", what);
    std::abort();
}

} // namespace fuzz_http_body_guard_detail

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace fuzz_http_body_guard_detail;
    static QCoreApplication app(*argc, *argv);
    // A refusal writes to a socket that never connected: its warnings are noise here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Two sockets for every input: a guard is a socket's child and is deleted after each input.
    wholeSocket = new QTcpSocket(&app);
    byteSocket = new QTcpSocket(&app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz_http_body_guard_detail;
    if (size < 2 || size > 262144)
        return -1;
    const qint64 cap = (qint64(data[0]) << 8) | data[1];
    const char* bytes = reinterpret_cast<const char*>(data) + 2;
    const qint64 length = qint64(size) - 2;
    const HttpListener::BodyCap capOf = [cap](const QByteArray&, const QString&) { return cap; };

    auto* whole = new HttpBodyGuard(wholeSocket, capOf);
    const bool wholeGoesOn = HttpBodyGuardProbe::feed(*whole, bytes, length);

    auto* bytewise = new HttpBodyGuard(byteSocket, capOf);
    bool byteGoesOn = true;
    qint64 bodyBytes = 0;
    for (qint64 i = 0; i < length && byteGoesOn; ++i) {
        if (HttpBodyGuardProbe::inBody(*bytewise) && ++bodyBytes > HttpBodyGuardProbe::bodyCap(*bytewise))
            failWith("a body got past its cap");
        byteGoesOn = HttpBodyGuardProbe::feed(*bytewise, bytes + i, 1);
        if (HttpBodyGuardProbe::atHead(*bytewise))
            bodyBytes = 0;
    }
    if (wholeGoesOn != byteGoesOn || !HttpBodyGuardProbe::sameSpot(*whole, *bytewise))
        failWith("the bytes at once and one at a time end apart");

    delete whole;
    delete bytewise;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
