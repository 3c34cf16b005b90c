// Decoding a subtitle file and splitting its text into lines.
#include "subtitles/subtitle_line_reader.h"

namespace glyfex::subtitles {

namespace {

// The UTF-16 code units of the bytes, little- or big-endian; an odd last byte is no unit. Read here
// rather than by the codec so that every unit, a lone surrogate too, stays the character it is.
QString utf16Units(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype count = bytes.size() / 2;
    QString text(count, Qt::Uninitialized);
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    QChar *out = text.data();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t first = data[2 * i];
        const char16_t second = data[2 * i + 1];
        out[i] = QChar(char16_t(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

core::Result<QString> decodeText(QByteArrayView bytes, core::CodePage codePage)
{
    const core::CodePage page = core::TextCodec::resolve(codePage);
    if (page == 1200 || page == 1201)
        return utf16Units(bytes, page == 1201);
    return core::TextCodec::decode(bytes, page);
}

// Calls emit(begin, end) for each line of the text: a line ends at LF, at CR LF (CRs just before it
// included) and at a CR alone. A last line without a line end counts; an empty remainder does not.
template <class Emit>
void forEachLine(const QChar *units, qsizetype count, Emit emit)
{
    qsizetype begin = 0;
    qsizetype i = 0;
    while (i < count) {
        const char16_t u = units[i].unicode();
        if (u == u'\n') {
            emit(begin, i);
            begin = ++i;
            continue;
        }
        if (u != u'\r') {
            ++i;
            continue;
        }
        qsizetype next = i + 1;
        while (next < count && units[next] == u'\r')
            ++next;
        emit(begin, i);
        if (next < count && units[next] == u'\n') {
            begin = i = next + 1;
            continue;
        }
        // Each CR of a run without LF ends a line of its own: a blank line of a Mac file.
        for (qsizetype cr = i + 1; cr < next; ++cr)
            emit(cr, cr);
        begin = i = next;
    }
    if (begin < count)
        emit(begin, count);
}

} // namespace

core::Result<SubtitleLineReader> SubtitleLineReader::fromBytes(const QByteArray &bytes, core::CodePage codePage)
{
    SubtitleLineReader reader;
    QByteArrayView content(bytes);
    core::CodePage page = codePage;
    if (const auto mark = core::TextCodec::findByteOrderMark(bytes)) {
        reader.m_pageOfMark = mark->page;
        page = mark->page;
        content = content.sliced(mark->length);
    }
    auto decoded = decodeText(content, page);
    if (!decoded)
        return decoded.error();
    QString &text = *decoded;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isNull())
        --end;
    // Padding after text is no text; zeros alone are no text file either.
    reader.m_holdsNul = end == 0 ? !text.isEmpty() : QStringView(text).first(end).contains(QChar(u'\0'));
    text.truncate(end);
    forEachLine(text.constData(), text.size(),
                [&](qsizetype begin, qsizetype stop) { reader.m_lines.append(text.sliced(begin, stop - begin)); });
    return reader;
}

QString SubtitleLineReader::readNonBlankLine()
{
    while (!atEnd()) {
        QString line = readLine().trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

} // namespace glyfex::subtitles
