#pragma once

#include "TavroApp/Widgets/ElidingLabel.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroCore/ParseResult.hpp"

#include <QLabel>
#include <QWidget>

#include <string>

namespace tavro {

// How the live test labels a parse result.
struct ResultLabel {
    std::string text;
    TextStyle::Tone tone = TextStyle::Tone::secondary;

    friend bool operator==(const ResultLabel&, const ResultLabel&) = default;
};

// A reading as its text, unit and " (unstable)", green when stable and orange when not;
// "device error" and "no match" in red; "ignored" in grey.
ResultLabel resultLabel(const ParseResult& result);

// One frame of the live test: its bytes in the visible notation on the left, what the
// parser made of it on the right.
class ResultRow final : public QWidget {
public:
    explicit ResultRow(QWidget* parent = nullptr);

    void setResult(const Bytes& frame, const ParseResult& result);

    QString frameText() const { return frame_->text(); }
    QString resultText() const { return result_->text(); }

private:
    ElidingLabel* frame_;
    QLabel* result_;
};

} // namespace tavro
