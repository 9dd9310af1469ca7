#pragma once

#include <QString>

#include <map>
#include <string>
#include <string_view>

namespace tavro {

// A text of the text table, as Qt takes it.
QString locText(std::string_view key);
// The same with its "{name}" placeholders filled.
QString locText(std::string_view key, const std::map<std::string, std::string>& values);

// Data shown on a button, a tab or a menu item, where "&" would mark a mnemonic: every "&"
// stands for itself.
QString literalButtonText(std::string_view text);
QString literalButtonText(QString text);

} // namespace tavro
