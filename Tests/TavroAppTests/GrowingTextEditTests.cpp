#include "TavroApp/Editor/GrowingTextEdit.hpp"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace tavro {
namespace {

// Some sizes of the fixed-width font lay their lines out taller than the font's line
// spacing says (10 and 14 points here); the field must show them whole all the same, and
// no slice of a line it scrolls to.
TEST(GrowingTextEdit, GrowsToFourWholeLinesThenScrolls)
{
    for (const qreal points : {9.0, 10.0, 14.0}) {
        SCOPED_TRACE(points);
        QWidget window;
        auto* field = new GrowingTextEdit;
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(points);
        field->setFont(font);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addStretch(1);
        window.resize(400, 300);
        window.show();

        int previousHeight = 0;
        int fourLinesHeight = 0;
        for (int lines = 1; lines <= 6; ++lines) {
            SCOPED_TRACE(lines);
            QStringList text;
            for (int line = 1; line <= lines; ++line) {
                text << QStringLiteral("line %1").arg(line);
            }
            field->setPlainText(text.join('\n'));
            QTest::qWait(0); // the new height reaches the layout

            const int shown = std::min(lines, 4);
            EXPECT_EQ(field->verticalScrollBar()->maximum(), lines - shown);
            const QTextCursor lastShown(field->document()->findBlockByNumber(shown - 1));
            EXPECT_LE(field->cursorRect(lastShown).bottom(), field->viewport()->height());
            if (lines > 4) { // and of the fifth no more than the pixel row kept free
                const QTextCursor fifth(field->document()->findBlockByNumber(4));
                EXPECT_GE(field->cursorRect(fifth).top(), field->viewport()->height() - 1);
            }
            if (lines <= 4) {
                EXPECT_GT(field->height(), previousHeight);
            } else {
                EXPECT_EQ(field->height(), fourLinesHeight);
            }
            previousHeight = field->height();
            fourLinesHeight = lines == 4 ? field->height() : fourLinesHeight;
        }
    }
}

} // namespace
} // namespace tavro
