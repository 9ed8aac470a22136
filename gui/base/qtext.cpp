/*
 * Converts between GBK Text and QString through UTF-8, lossily both ways; PathText reads its bytes
 * as UTF-8, not GBK.
 */
#include "gui/base/qtext.h"

#include "net/charset.h"

namespace zv {

QString ToQ(const Text& gbk) {
    const std::string utf8 = GbkToUtf8Lossy(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Text FromQ(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    return Utf8ToGbkLossy(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

Text PathText(const Text& path) {
    return FromQ(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

} // namespace zv
