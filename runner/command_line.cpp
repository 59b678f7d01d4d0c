#include "command_line.h"

#include <QStringDecoder>

#include <cstring>

namespace ferrolyn::runner {

QStringList argumentsAfterProgram(int argc, const char* const* argv)
{
    QStringList out;
    for (int i = 1; i < argc && argv; ++i) {
        if (!argv[i]) {
            out.append(QString());
            continue;
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(QByteArrayView(argv[i], qsizetype(std::strlen(argv[i]))));
        out.append(decoder.hasError() ? QString() : text);
    }
    return out;
}

QString forwardedLink(const QStringList& arguments)
{
    return arguments.isEmpty() ? QString() : arguments.first();
}

} // namespace ferrolyn::runner
