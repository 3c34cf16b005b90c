// The lines of a subtitle text file: its encoding found from the byte-order mark, lines split by the file's own rules.
#pragma once

#include "core/text_codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace glyfex::subtitles {

// Reads a whole file's bytes once and hands out its lines. A byte-order mark says what the file is,
// whatever code page is chosen: FF FE UTF-16LE, FE FF UTF-16BE (each with at least one byte more),
// FF FE 00 00 UTF-32LE, 00 00 FE FF UTF-32BE, EF BB BF UTF-8. Any other file is text in the given code
// page. The whole text is decoded before it is split, so that the line ends of the wide encodings are
// found as characters and not as bytes. A line ends at LF, at CR LF, and at a CR alone (old Mac files);
// CRs just before a CR LF belong to that line end (CR CR LF, as text-mode writing of CR LF text leaves
// it). A last line without a line end is a line; the end of the file is not. NULs at the end of the
// text (the padding of a preallocated or cut-off file) are no text and are dropped.
class SubtitleLineReader {
public:
    // An error only when the code page cannot be decoded on this system.
    static core::Result<SubtitleLineReader> fromBytes(const QByteArray &bytes, core::CodePage codePage);

    // The Unicode page the file's byte-order mark names, or 0 for a file without one.
    core::CodePage pageOfMark() const { return m_pageOfMark; }
    bool hasByteOrderMark() const { return m_pageOfMark != 0; }

    // Back to the first line (every reader starts the file again).
    void rewind() { m_next = 0; }
    bool atEnd() const { return m_next >= m_lines.size(); }
    // The next line, or an empty text at the end of the file.
    QString readLine() { return atEnd() ? QString() : m_lines[m_next++]; }
    // Gives the line last read back, so that the next readLine returns it again.
    void unread()
    {
        if (m_next > 0)
            --m_next;
    }
    // Number (1-based) of the line last read; 0 before the first.
    int lineNumber() const { return int(m_next); }
    // Lines read after rewind() until the next non-blank one (its text trimmed); empty at the end.
    QString readNonBlankLine();

    const QStringList &lines() const { return m_lines; }
    // The text holds the character U+0000 before its end, or nothing else: the file is no text file.
    bool holdsNul() const { return m_holdsNul; }

private:
    SubtitleLineReader() = default;

    core::CodePage m_pageOfMark = 0;
    QStringList m_lines;
    qsizetype m_next = 0;
    bool m_holdsNul = false;
};

} // namespace glyfex::subtitles
