/*
 * Turns any text into a menu title and tooltip, cutting first and escaping afterwards, so a
 * doubled "&" is neither counted nor split.
 */
#include "TavroApp/Tray/MenuText.hpp"

#include "TavroApp/Widgets/LocText.hpp"

#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <vector>

namespace tavro {

QString elidedInMiddle(const QString& text)
{
    // Cut between user-perceived characters, never inside one.
    std::vector<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        boundaries.push_back(at);
    }
    const auto count = static_cast<int>(boundaries.size());
    if (count <= MenuText::limit) {
        return text;
    }
    const int kept = MenuText::limit - 1;
    const int head = (kept + 1) / 2;
    const int tail = kept - head;
    // Each boundary is the end of a character; 0 is not among them. With 120 characters, 50 stay
    // in front and 49 behind: the head ends at boundaries[49], the tail starts at boundaries[70],
    // after the 71st.
    const qsizetype headEnd = boundaries[head - 1];
    const qsizetype tailStart = boundaries[count - tail - 1];
    return text.first(headEnd) + QChar(0x2026) + text.sliced(tailStart);
}

MenuText MenuText::from(std::string_view text)
{
    const QString whole = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString shown = elidedInMiddle(whole);
    MenuText result;
    if (shown != whole) {
        // Escapes the text, so "<" in it is not read as markup.
        result.toolTip = Qt::convertFromPlainText(whole, Qt::WhiteSpaceNormal);
    }
    result.title = literalButtonText(shown).replace(QLatin1Char('\t'), QLatin1Char(' '));
    return result;
}

} // namespace tavro
