#pragma once

#include "TavroCore/Decimal.hpp"

#include <QLineEdit>

#include <functional>
#include <optional>
#include <string_view>

namespace tavro {

// A text field for an optional number, such as a filter limit. Every edit stores at once:
// an empty field stores none, a number stores that number, any other text stores none and
// stays in the field as typed. Shows "–" while empty.
class DecimalField final : public QLineEdit {
public:
    using Edited = std::function<void(std::optional<Decimal> value)>;

    explicit DecimalField(Edited edited, QWidget* parent = nullptr);

    // Shows the stored value: its plain text ("-1.50"), or while there is none the text
    // last typed. A text being typed that stands for the value already ("1." for 1) stays.
    void setValue(const std::optional<Decimal>& value);

    // A number as users type it: blanks around, an optional sign, digits with one point or
    // comma, which may stand first or last ("5.", ",5"). None for other texts and for
    // numbers beyond what a Decimal holds.
    static std::optional<Decimal> parse(std::string_view text);

private:
    Edited edited_;
    // The text last typed; shown while the value is none.
    QString typed_;
};

} // namespace tavro
