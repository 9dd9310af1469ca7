#include "TavroApp/Editor/DecimalField.hpp"

#include "TavroCore/Unicode.hpp"

#include <algorithm>
#include <string>

namespace tavro {

DecimalField::DecimalField(Edited edited, QWidget* parent) : QLineEdit(parent), edited_(std::move(edited))
{
    setPlaceholderText(QStringLiteral("–"));
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        typed_ = text;
        edited_(text.isEmpty() ? std::nullopt : parse(text.toStdString()));
    });
}

void DecimalField::setValue(const std::optional<Decimal>& value)
{
    const std::optional<Decimal> shown = text().isEmpty() ? std::nullopt : parse(text().toStdString());
    if (value && hasFocus() && shown == value) {
        return;
    }
    if (!value && parse(typed_.toStdString())) {
        typed_.clear(); // the value went away elsewhere (Discard): a number shown would mislead
    }
    const QString wanted = value ? QString::fromStdString(value->text()) : typed_;
    if (text() != wanted) {
        setText(wanted);
    }
}

std::optional<Decimal> DecimalField::parse(std::string_view text)
{
    std::string number(withoutBlanks(text));
    std::replace(number.begin(), number.end(), ',', '.');
    bool negative = false;
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
        negative = number.front() == '-';
        number.erase(0, 1);
    }
    const std::size_t point = number.find('.');
    std::string integer = number.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : number.substr(point + 1);
    const auto digitsOnly = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if ((integer.empty() && fraction.empty()) || !digitsOnly(integer) || !digitsOnly(fraction)) {
        return std::nullopt;
    }
    std::string plain = negative ? "-" : "";
    plain += integer.empty() ? "0" : integer;
    if (!fraction.empty()) {
        plain += '.' + fraction;
    }
    return Decimal::parsePlain(plain);
}

} // namespace tavro
