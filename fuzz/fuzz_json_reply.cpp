// Reply bodies and realtime frames as the clients decode them: bytes are
// read as JSON, falling back to text, and a frame's topic, event, refs and
// payload are read the way the realtime client reads them. A decoded value
// written out and read again is the same value.

#include "core/utils/json.h"

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return -1;
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto parsed = tryParseJson(raw);
    if (!parsed) {
        (void)toStd(QString::fromUtf8(raw));
        return 0;
    }
    const auto again = tryParseJson(dumpJson(*parsed));
    if (!again || *again != *parsed)
        std::abort();
    const auto fromText = tryParseJson(QString::fromUtf8(raw));
    if (!fromText)
        std::abort();
    if (parsed->is_object()) {
        const Json& message = *parsed;
        (void)jsonString(message, "topic");
        (void)jsonString(message, "event");
        (void)jsonToText(message.value("ref", Json()));
        (void)jsonToText(message.value("join_ref", Json()));
        const Json payload = message.contains("payload") ? message["payload"] : Json::object();
        if (payload.is_object()) {
            (void)jsonString(payload, "status");
            (void)jsonNumber(payload, "commit_timestamp");
            if (const auto it = payload.find("response"); it != payload.end())
                (void)jsonToText(*it);
        }
    }
    return 0;
}
