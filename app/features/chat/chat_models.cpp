/*
 * Builds chat messages, channels and upload targets from backend JSON, and cleans text before it
 * is sent. Message parsing tolerates missing or oddly typed fields by falling back to defaults, so
 * one bad field does not cost the whole message. A channel counts as writable only when its status
 * says so.
 */
#include "features/chat/chat_models.h"

#include "core/utils/number_text.h"

namespace ferrolyn {

namespace chat_models_detail {

// A missing key and an explicit null both give no value, while an empty string stays a present,
// empty text.
std::optional<QString> optionalText(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    return jsonToText(*it);
}

QStringList textList(const Json& value)
{
    QStringList out;
    if (!value.is_array())
        return out;
    for (const Json& item : value) {
        if (!item.is_null())
            out << jsonToText(item);
    }
    return out;
}

} // namespace chat_models_detail

namespace cmd = chat_models_detail;

ChatMessageModel ChatMessageModel::fromJson(const Json& map)
{
    ChatMessageModel m;
    // Anything but an object gives a message of default fields stamped with the current time,
    // since the lookups below need an object.
    if (!map.is_object()) {
        m.createdAt = QDateTime::currentDateTime();
        return m;
    }
    const auto id = map.find("id");
    // "message_id" is used only when "id" is missing or null; an empty "id" still wins.
    m.id = id != map.end() && !id->is_null() ? jsonToText(*id) : jsonToText(map.value("message_id", Json()));
    m.senderUserId = jsonToText(map.value("sender_user_id", Json()));
    m.role = jsonToText(map.value("role", Json()));
    const auto type = map.find("content_type");
    if (type != map.end() && !type->is_null())
        m.contentType = jsonToText(*type);
    m.text = cmd::optionalText(map, "text");
    m.attachmentUrl = cmd::optionalText(map, "attachment_url");
    m.fileName = cmd::optionalText(map, "file_name");
    // Reading through a double accepts a size written as 1024 or 1024.0; a size sent as text is
    // ignored.
    if (const auto size = map.find("attachment_size_bytes"); size != map.end() && size->is_number())
        m.attachmentSizeBytes = static_cast<qint64>(size->get<double>());
    m.attachmentMimeType = cmd::optionalText(map, "attachment_mime_type");
    m.likes = cmd::textList(map.value("likes", Json()));
    const auto created = map.find("created_at");
    std::optional<QDateTime> parsed;
    if (created != map.end() && created->is_string())
        parsed = parseIsoDateTime(fromStd(created->get<std::string>()));
    // A missing or unreadable time becomes the current time, so createdAt is always set. A parsed
    // one is converted to local time.
    m.createdAt = parsed && parsed->isValid() ? parsed->toLocalTime() : QDateTime::currentDateTime();
    return m;
}

ChatChannel ChatChannel::fromJson(const Json& map)
{
    ChatChannel c;
    c.channelId = jsonToText(map.value("channel_id", Json()));
    c.referenceId = jsonToText(map.value("reference_id", Json()));
    const auto status = map.find("status");
    const bool hasStatus = status != map.end() && !status->is_null();
    if (hasStatus)
        c.status = jsonToText(*status);
    // Only a JSON true counts, not the text "true". The type test also ensures the key exists
    // before map["read_only"] reads it.
    const bool readOnlyFlag = map.value("read_only", Json()).is_boolean() && map["read_only"].get<bool>();
    // Read-only is the default: a channel without a status, or with any status but "active", is
    // closed to writing even when the flag is false.
    c.isReadOnly = readOnlyFlag || !hasStatus || c.status != QLatin1String("active");
    return c;
}

ChatChannel ChatChannel::withStatus(const QString& next) const
{
    ChatChannel c = *this;
    c.status = next;
    c.isReadOnly = next != QLatin1String("active");
    return c;
}

ChatUploadTarget ChatUploadTarget::fromJson(const Json& map)
{
    return {jsonToText(map.value("path", Json())), jsonToText(map.value("signed_url", Json()))};
}

// Both cleanOutgoingChatText and the composer's toHtml skip these characters, so a change here
// affects plain and styled messages alike.
bool isInvisibleChatChar(QChar c)
{
    switch (c.unicode()) {
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0xFEFF:
    case 0x00AD:
    case 0x2060:
    case 0x180E:
        return true;
    default:
        return false;
    }
}

QString cleanOutgoingChatText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    int newlines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (isInvisibleChatChar(c))
            continue;
        if (c == QLatin1Char('\r')) {
            qsizetype next = i + 1;
            // Invisible characters between CR and LF are passed over, because they are dropped
            // anyway and the pair must count as one line break.
            while (next < text.size() && isInvisibleChatChar(text[next]))
                ++next;
            if (next < text.size() && text[next] == QLatin1Char('\n'))
                continue; // the LF that follows stands for the pair
            c = QLatin1Char('\n');
        }
        if (c == QLatin1Char('\n')) {
            // The third and later breaks in a row are dropped: four between "a" and "b" leave two.
            // Skipped invisible characters do not reset the count, but a space does.
            if (++newlines > 2)
                continue;
        } else {
            newlines = 0;
        }
        out.append(c);
    }
    // Text made only of blanks and invisible characters comes out empty.
    return out.trimmed();
}

} // namespace ferrolyn
