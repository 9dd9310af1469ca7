// Lines that real instruments send, as their makers' manuals print them or as put together
// from a manual's field layout, with the reading each stands for. Every delivered template
// reads the lines of its protocol, and no template reads another protocol's line as a
// different reading: automatic detection takes any reading as a hit.

#include "ParseResultPrinter.hpp"

#include "TavroCore/DeviceTemplate.hpp"
#include "TavroCore/Escapes.hpp"
#include "TavroCore/Framer.hpp"
#include "TavroCore/Parser.hpp"
#include "TavroCore/TemplateLibrary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {
namespace {

const std::filesystem::path templateFolder = TAVRO_TEMPLATES_SOURCE_DIR;
const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

enum class Kind { reading, deviceError, ignored, unreadable };

struct Expected {
    Kind kind = Kind::reading;
    std::string_view value;
    std::optional<std::string_view> unit;
    bool stable = true;
    // For a line no template can take: why not.
    std::string_view why;
};

constexpr Expected reading(std::string_view value, std::optional<std::string_view> unit = std::nullopt)
{
    return {.value = value, .unit = unit};
}

constexpr Expected moving(std::string_view value, std::optional<std::string_view> unit = std::nullopt)
{
    return {.value = value, .unit = unit, .stable = false};
}

constexpr Expected unreadable(std::string_view why)
{
    return {.kind = Kind::unreadable, .why = why};
}

constexpr Expected deviceError{.kind = Kind::deviceError};
constexpr Expected ignored{.kind = Kind::ignored};

struct DocumentedLine {
    std::string_view templateID;
    // Escape notation, with the line end or markers the instrument sends.
    std::string_view line;
    Expected expected;
    // The document and its section.
    std::string_view source;
    // Put together from the document's field layout rather than printed in it.
    bool built = false;
};

constexpr bool built = true;

constexpr std::string_view mtsicsS = "Mettler Toledo AT operating instructions, MT-SICS: S command";
constexpr std::string_view mtsicsFormat = "MT-SICS reference manual 3.2.1, response with weight value";
constexpr std::string_view mtsicsErrors = "MT-SICS reference manual 3.2.3, error messages";
constexpr std::string_view mtsicsCommands = "MT-SICS reference manual 4.1-4.2, commands Z, ZI, T, TA, @";
constexpr std::string_view andMTFormat =
    "A&D GP instruction manual, MT format: two-character header, minus sign only, blanks for leading zeros";
constexpr std::string_view toledoContinuous =
    "Mettler Toledo IND445 user manual 5.2.2, Toledo continuous output format";
constexpr std::string_view toledoShort =
    "Cardinal 225 technical manual, continuous output Toledo format 1 (short, no checksum)";
constexpr std::string_view sartoriusFB = "Sartorius FB operating instructions, data output format (16 characters)";
constexpr std::string_view sartoriusLE = "Sartorius LE operating instructions, output format with 16 characters";
constexpr std::string_view sartoriusCPA = "Sartorius CPA operating instructions, non-verified digits in brackets";
constexpr std::string_view sartoriusME = "Sartorius ME215S operating instructions, output format (line format)";
constexpr std::string_view sartoriusMC1 = "Sartorius MC1 operating instructions, data output format";
constexpr std::string_view sartoriusLE2202 = "Sartorius LE2202S operating instructions, special codes and error codes";
constexpr std::string_view sartoriusLE22 = "Sartorius LE operating instructions, output format with 22 characters";
constexpr std::string_view sartoriusLA = "Sartorius LA operating instructions, ID code characters";
constexpr std::string_view sartoriusMaster = "Sartorius Master series operating instructions, data output with ID code";
constexpr std::string_view sartoriusFB22 =
    "Sartorius FB operating instructions, special codes and error codes (22 characters)";
constexpr std::string_view ohausExplorer = "Ohaus Explorer instruction manual, RS232 output format and examples";
constexpr std::string_view ohausDefender = "Ohaus Defender 3000 indicator manual 5.2, output format";
constexpr std::string_view ohausAdventurer = "Ohaus Adventurer service manual 1.8.3, interface commands";
constexpr std::string_view ohausScoutPro = "Ohaus RS232 interface manual (Scout Pro), output formats 1 and 2";
constexpr std::string_view ohausScout = "Ohaus Scout instruction manual, print format 3 (POS systems)";
constexpr std::string_view kernPCB = "Kern PCB operating instructions, rE Cr data formats";
constexpr std::string_view kernFKB = "Kern FKB operating instructions, rE Cr data formats";
constexpr std::string_view kernKXS = "Kern KXS-TM operating instructions 14, data output format";
constexpr std::string_view andEJ = "A&D EJ instruction manual, data format";
constexpr std::string_view andAD4212 = "A&D AD-4212D instruction manual, CSV and NU formats";
constexpr std::string_view andAD4404 = "A&D AD-4404 product specifications 9.2.6, A&D data format";
constexpr std::string_view radwagWTC = "Radwag WTC operating manual 21.4.5-21.4.8, send measurement result";
constexpr std::string_view radwagR = "Radwag R series user manual 15, communication protocol";
constexpr std::string_view radwagPS = "Radwag PS series technical data 16.5.1, response format";
constexpr std::string_view radwagAS = "Radwag AS plus user manual 14.2, printout format for verified balances";
constexpr std::string_view radwagWTC2000 = "Radwag WTC 2000 user manual 27.5, manual printout";
constexpr std::string_view radwagWTC30 = "Radwag WTC-30 user manual 21.5, manual printout";
constexpr std::string_view edtRE357 = "EDT RE357 operating instructions, RS232 commands RD, CA and PR";
constexpr std::string_view tps901 = "TPS 901-PH handbook 6.6, data format";
constexpr std::string_view tpsWP80 = "TPS WP-80 handbook 11.6, data format";
constexpr std::string_view mitutoyoQM = "Mitutoyo QM-Height user's manual 6.3, USB data output specification";
constexpr std::string_view gageMux = "GageMux operating manual, Mitutoyo Mux-10 format";
constexpr std::string_view andGC = "A&D GC instruction manual, acknowledgment and error codes";
constexpr std::string_view andFG = "A&D FG instruction manual, error codes and echo-back responses";
constexpr std::string_view kernAET = "Kern AET/PET/ILT-NM owner manual 33.2, response format";
constexpr std::string_view radwagPS2100 = "Radwag PS R2 user manual, give tare value (OT)";

const DocumentedLine documentedLines[] = {
    {"mettler-mtsics", R"(S S     100.00 g\r\n)", reading("100.00", "g"), mtsicsS},
    {"mettler-mtsics", R"(S I\r\n)", deviceError, mtsicsS},
    {"mettler-mtsics", R"(S +\r\n)", deviceError, mtsicsS},
    {"mettler-mtsics", R"(S -\r\n)", deviceError, mtsicsS},
    {"mettler-mtsics", R"(S D     100.02 g\r\n)", moving("100.02", "g"), mtsicsFormat, built},
    {"mettler-mtsics", R"(S S    -12.550 g\r\n)", reading("-12.550", "g"), mtsicsFormat, built},
    {"mettler-mtsics", R"(S S     0.2564 kg\r\n)", reading("0.2564", "kg"), mtsicsFormat, built},
    {"mettler-mtsics", R"(ES\r\n)", deviceError, mtsicsErrors, built},
    {"mettler-mtsics", R"(ET\r\n)", deviceError, mtsicsErrors, built},
    {"mettler-mtsics", R"(EL\r\n)", deviceError, mtsicsErrors, built},
    {"mettler-mtsics", R"(Z A\r\n)", ignored, mtsicsCommands, built},
    {"mettler-mtsics", R"(Z I\r\n)", deviceError, mtsicsCommands, built},
    {"mettler-mtsics", R"(ZI D\r\n)", ignored, mtsicsCommands, built},
    {"mettler-mtsics", R"(T S     100.00 g\r\n)", ignored, mtsicsCommands, built},
    {"mettler-mtsics", R"(TA A     100.00 g\r\n)", ignored, mtsicsCommands, built},
    {"mettler-mtsics", R"(I4 A "0123456789"\r\n)", ignored, mtsicsCommands, built},
    {"mettler-pm", R"(S     123.45 g\r\n)", reading("123.45", "g"), andMTFormat, built},
    {"mettler-pm", R"(SD    123.45 g\r\n)", moving("123.45", "g"), andMTFormat, built},
    {"mettler-pm", R"(S    -123.45 g\r\n)", reading("-123.45", "g"), andMTFormat, built},
    {"mettler-toledo-continuous", R"(<STX>,0   1250     0<CR><0x1D>)", reading("12.50", "kg"), toledoContinuous, built},
    {"mettler-toledo-continuous", R"(<STX>,8   1250     0<CR><0x15>)", moving("12.50", "kg"), toledoContinuous, built},
    {"mettler-toledo-continuous", R"(<STX>-#   1234   200<CR><0x05>)",
        reading("-1.234", "lb"), toledoContinuous, built},
    {"mettler-toledo-continuous", R"(<STX>+0!  1250     0<CR><0x1D>)", reading("125.0", "g"), toledoContinuous, built},
    {"mettler-toledo-continuous", R"(<STX>,4  99999     0<CR>d)", deviceError, toledoContinuous, built},
    {"mettler-toledo-continuous", R"(<STX>,0   1250<CR>)", reading("12.50", "kg"), toledoShort, built},
    {"sartorius-sbi16", R"(+   1255.7 g  \r\n)", reading("1255.7", "g"), sartoriusFB},
    {"sartorius-sbi16", R"(+   123.56 g  \r\n)", reading("123.56", "g"), sartoriusLE},
    {"sartorius-sbi16", R"(+  123.5[6]g  \r\n)", reading("123.56", "g"), sartoriusCPA},
    {"sartorius-sbi16", R"(+111.25507 mg \r\n)", reading("111.25507", "mg"), sartoriusME},
    {"sartorius-sbi16", R"(+150.11775 g  \r\n)", reading("150.11775", "g"), sartoriusMC1},
    {"sartorius-sbi16", R"(+   1255.7    \r\n)", moving("1255.7"), sartoriusMC1, built},
    {"sartorius-sbi16", R"(-     8.09 kg \r\n)", reading("-8.09", "kg"), sartoriusLE, built},
    {"sartorius-sbi16", R"(      0.00 g  \r\n)", reading("0.00", "g"), sartoriusLE, built},
    {"sartorius-sbi16", R"(+      125 pcs\r\n)", reading("125", "pcs"), sartoriusFB, built},
    {"sartorius-sbi16", R"(      H       \r\n)", deviceError, sartoriusLE2202, built},
    {"sartorius-sbi16", R"(      L       \r\n)", deviceError, sartoriusLE2202, built},
    {"sartorius-sbi16", R"(      C       \r\n)", deviceError, sartoriusLE2202, built},
    {"sartorius-sbi16", R"(   Err 101    \r\n)", deviceError, sartoriusLE2202, built},
    {"sartorius-sbi22", R"(N     +   123.56 g  \r\n)", reading("123.56", "g"), sartoriusLE22},
    {"sartorius-sbi22", R"(N     +  123.5[6]g  \r\n)", reading("123.56", "g"), sartoriusLE22},
    {"sartorius-sbi22", R"(N     +111.25507 mg \r\n)", reading("111.25507", "mg"), sartoriusME, built},
    {"sartorius-sbi22", R"(N     +   123.56    \r\n)", moving("123.56"), sartoriusLE22, built},
    {"sartorius-sbi22", R"(Qnt   +      125 pcs\r\n)", reading("125", "pcs"), sartoriusLA, built},
    {"sartorius-sbi22", R"(x-Net +    12.45 kg \r\n)", reading("12.45", "kg"), sartoriusLA, built},
    {"sartorius-sbi22", R"(T1    -    50.00 g  \r\n)", reading("-50.00", "g"), sartoriusLA, built},
    {"sartorius-sbi22", R"(Stat        H       \r\n)", deviceError, sartoriusMaster, built},
    {"sartorius-sbi22", R"(Stat        HH      \r\n)", deviceError, sartoriusFB22, built},
    {"sartorius-sbi22", R"(Stat        --      \r\n)", ignored, sartoriusFB22, built},
    {"sartorius-sbi22", R"(Stat     ERR 101    \r\n)", deviceError, sartoriusMaster, built},
    {"sartorius-sbi22", R"(Stat     Err 101    \r\n)", deviceError, sartoriusFB22, built},
    {"ohaus-standard", R"(     192.21 g\r\n)", reading("192.21", "g"), ohausExplorer},
    {"ohaus-standard", R"(       0.01 g ?\r\n)", moving("0.01", "g"), ohausExplorer},
    {"ohaus-standard", R"(       0.01 g   00:00:00\r\n)", reading("0.01", "g"), ohausExplorer},
    {"ohaus-standard", R"(     176.30 g ? 00:00:15\r\n)", moving("176.30", "g"), ohausExplorer},
    {"ohaus-standard", R"(     192.08 g   00:00:30\r\n)", reading("192.08", "g"), ohausExplorer},
    {"ohaus-standard", R"(     207.80 g TOTAL\r\n)", reading("207.80", "g"), ohausExplorer},
    {"ohaus-standard", R"(-   1.234 kg    NET\r\n)", reading("-1.234", "kg"), ohausDefender, built},
    {"ohaus-standard", R"(    12.34 kg   ?G  \r\n)", moving("12.34", "kg"), ohausDefender, built},
    {"ohaus-standard", R"(ES\r\n)", deviceError, ohausAdventurer},
    {"ohaus-standard", R"(OK!\r\n)", ignored, ohausAdventurer},
    {"ohaus-scout", R"(        0.00 g     \r\n)", reading("0.00", "g"), ohausScoutPro},
    {"ohaus-scout", R"(       12.73 g    ?\r\n)", moving("12.73", "g"), ohausScoutPro},
    {"ohaus-scout", R"(      0.4500 oz    \r\n)", reading("0.4500", "oz"), ohausScoutPro},
    {"ohaus-scout", R"(      0.5950 oz   ?\r\n)", moving("0.5950", "oz"), ohausScoutPro},
    {"ohaus-scout", R"(           3 PCS  ?\r\n)", moving("3", "PCS"), ohausScoutPro},
    {"ohaus-scout", R"(           3 PCS   \r\n)", reading("3", "PCS"), ohausScoutPro},
    {"ohaus-scout", R"(        0.85 oz     WET WT\r\n)", reading("0.85", "oz"), ohausScoutPro},
    {"ohaus-scout", R"(        0.85 oz     AIR WT\r\n)", reading("0.85", "oz"), ohausScoutPro},
    {"ohaus-scout", R"(        200 g  \r\n)", reading("200", "g"), ohausScoutPro},
    {"ohaus-scout", R"(        311 g ?\r\n)", moving("311", "g"), ohausScoutPro},
    {"ohaus-scout", R"(       0.211 kg ?\r\n)", moving("0.211", "kg"), ohausScoutPro},
    {"ohaus-scout", R"(       0.00     g \r\n)", reading("0.00", "g"), ohausScout},
    {"ohaus-scout", R"(      12.73     g?\r\n)", moving("12.73", "g"), ohausScout},
    {"kern-standard", R"(      100.00 g  \r\n)", reading("100.00", "g"), kernPCB, built},
    {"kern-standard", R"( -    100.00 g  \r\n)", reading("-100.00", "g"), kernPCB, built},
    {"kern-standard", R"(M     100.00 g  \r\n)", reading("100.00", "g"), kernPCB, built},
    {"kern-standard", R"(         125 pcs\r\n)", reading("125", "pcs"), kernPCB, built},
    {"kern-standard", R"(       50.00 %  \r\n)", reading("50.00", "%"), kernPCB, built},
    {"kern-standard", R"(      100.00    \r\n)", moving("100.00"), kernPCB, built},
    {"kern-standard", R"(           Error\r\n)", deviceError, kernPCB, built},
    {"kern-standard", R"(          0.0 g  \r\n)", reading("0.0", "g"), kernFKB, built},
    {"kern-standard", R"(          0.0 \r\n)", moving("0.0"), kernFKB, built},
    {"kern-standard", R"(       Error\r\n)", deviceError, kernFKB, built},
    {"kern-indicator", R"(ST,GS,+01234567  oz\r\n)", reading("1234567", "oz"), kernKXS},
    {"kern-indicator", R"(ST,TR,+012.3456  kg\r\n)", reading("12.3456", "kg"), kernKXS},
    {"kern-indicator", R"(US,GS,+01234.56  lb\r\n)", moving("1234.56", "lb"), kernKXS},
    {"kern-indicator", R"(ST,GS,+1234567  oz\r\n)", reading("1234567", "oz"), kernKXS},
    {"kern-indicator", R"(US,GS,+1234.56  lb\r\n)", moving("1234.56", "lb"), kernKXS},
    {"kern-indicator", R"(OL,GS,+            \r\n)", deviceError, kernKXS},
    {"kern-indicator", R"(OL,GS,-            \r\n)", deviceError, kernKXS},
    {"kern-indicator", R"(ST,NT,+1.23.456tl.g\r\n)",
        unreadable("taels are written in two sub-units (1.23.456), which is no single decimal number"), kernKXS},
    {"and-standard", R"(ST,+001234.5  g\r\n)", reading("1234.5", "g"), andEJ},
    {"and-standard", R"(QT,+00012345 PC\r\n)", reading("12345", "PC"), andEJ},
    {"and-standard", R"(ST,+000123.4  %\r\n)", reading("123.4", "%"), andEJ},
    {"and-standard", R"(OL,+999999.9  g\r\n)", deviceError, andEJ},
    {"and-standard", R"(OL,-99999999 PC\r\n)", deviceError, andEJ},
    {"and-standard", R"(US,-000012.3 kg\r\n)", moving("-12.3", "kg"), andEJ, built},
    {"and-standard", R"(ST,+000.1278,  g\r\n)", reading("0.1278", "g"), andAD4212},
    {"and-standard", R"(LAB-0123, 2004/07/01, 12:34:56, ST,+0000.1278,  g\r\n)", reading("0.1278", "g"), andAD4212},
    {"and-standard", R"(OL,+9999999E+19,  g\r\n)", deviceError, andAD4212},
    {"and-standard", R"(+0000.1278\r\n)", reading("0.1278"), andAD4212, built},
    {"and-standard", R"(ST,NT,+0012.34kg\r\n)", reading("12.34", "kg"), andAD4404},
    {"and-standard", R"(EC,E01\r\n)", deviceError, andGC},
    {"and-standard", R"(EC,E11\r\n)", deviceError, andGC},
    {"and-standard", R"(<ACK>\r\n)", ignored, andGC},
    {"and-standard", R"(EC,E00\r\n)", deviceError, andFG},
    {"and-standard", R"(Z\r\n)", ignored, andFG},
    {"and-standard", R"(ID,000100\r\n)", ignored, andFG},
    {"radwag-standard", R"(S A\r\n)", ignored, radwagWTC},
    {"radwag-standard", R"(S    -      8.5 g  \r\n)", reading("-8.5", "g"), radwagWTC},
    {"radwag-standard", R"(SI ?       18.5 kg \r\n)", moving("18.5", "kg"), radwagWTC},
    {"radwag-standard", R"(SU A\r\n)", ignored, radwagR},
    {"radwag-standard", R"(SU   -  172.135 N  \r\n)", reading("-172.135", "N"), radwagR},
    {"radwag-standard", R"(SUI? -   58.237 kg \r\n)", moving("-58.237", "kg"), radwagR},
    {"radwag-standard", R"(S E\r\n)", deviceError, radwagR},
    {"radwag-standard", R"(S I\r\n)", deviceError, radwagR},
    {"radwag-standard", R"(SI I\r\n)", deviceError, radwagR},
    {"radwag-standard", R"(SUI I\r\n)", deviceError, radwagR},
    {"radwag-standard", R"(C1 A\r\n)", ignored, radwagR},
    {"radwag-standard", R"(C0 A\r\n)", ignored, radwagR},
    {"radwag-standard", R"(SI ^\r\n)", deviceError, radwagPS},
    {"radwag-standard", R"(SI v\r\n)", deviceError, radwagPS},
    {"radwag-standard", R"(      1832.0 g  \r\n)", reading("1832.0", "g"), radwagWTC2000},
    {"radwag-standard", R"(? -    2.237 lb \r\n)", moving("-2.237", "lb"), radwagWTC2000},
    {"radwag-standard", R"(^      0.000 kg \r\n)", deviceError, radwagWTC2000},
    {"radwag-standard", R"(      18.32[0] g  \r\n)", reading("18.320", "g"), radwagAS},
    {"radwag-standard", R"(^\r\n)", deviceError, radwagWTC30},
    {"radwag-standard", R"(v\r\n)", deviceError, radwagWTC30},
    {"radwag-standard", R"(Z A\r\n)", ignored, kernAET},
    {"radwag-standard", R"(Z D\r\n)", ignored, kernAET},
    {"radwag-standard", R"(T OK\r\n)", ignored, kernAET},
    {"radwag-standard", R"(ES\r\n)", deviceError, kernAET},
    {"radwag-standard", R"(Z ^\r\n)", deviceError, kernAET},
    {"radwag-standard", R"(Z E\r\n)", deviceError, kernAET},
    {"radwag-standard", R"(OT    12.345 kg  \r\n)", ignored, radwagPS2100, built},
    {"generic-ph-report", R"(pH<TAB>7.00pH\r\n)", reading("7.00", "pH"), edtRE357, built},
    {"generic-ph-report", R"(T<TAB>21.5<0xB0>C\r\n)", ignored, edtRE357, built},
    {"generic-ph-report", R"(mV<TAB>0.2mV\r\n)", ignored, edtRE357, built},
    {"generic-ph-report", R"(pH<TAB>7.06\r\n)", ignored, edtRE357, built},
    {"generic-ph-report", R"(T<TAB>15.8 <0xB0>C\r\n)", ignored, edtRE357, built},
    {"generic-ph-report", R"(mV<TAB>-0.2mV\r\n)", ignored, edtRE357, built},
    {"generic-ph-report", R"(Sl<TAB>95.3% NERNST\r\n)", ignored, edtRE357, built},
    {"generic-ph-report", R"(E0<TAB>5.2mV\r\n)", ignored, edtRE357, built},
    {"tps-ph-record", R"(  7.00pH      25.0oC\r)", reading("7.00", "pH"), tps901, built},
    {"tps-ph-record", R"(  7.00pH      25.0oC\r\n)", reading("7.00", "pH"), tps901, built},
    {"tps-ph-record", R"(-123.4mV      25.0oCm\r\n)", reading("-123.4", "mV"), tps901, built},
    {"tps-ph-record", R"(              25.0oC\r)", ignored, tps901, built},
    {"tps-ph-record", R"(  +OVRpH      25.0oC\r)", deviceError, tps901, built},
    {"tps-ph-record", R"(BUSY\r)", deviceError, tps901},
    {"tps-ph-record", R"(  7 00pH      25 0oC\r)",
        unreadable("uncalibrated, the meter sends a blank for the decimal point: no value to tell"), tps901, built},
    {"tps-ph-record", R"(   0    7.00pH     25.0oC   12/03/24  10:15:00\r\n)", reading("7.00", "pH"), tpsWP80, built},
    {"tps-ph-record", R"(  12   -12.3mVR    25.0oCm  12/03/24  10:15:00\r)", reading("-12.3", "mVR"), tpsWP80, built},
    {"mitutoyo-digimatic", R"(01A+0000.123\r)", reading("0.123"), mitutoyoQM},
    {"mitutoyo-digimatic", R"(01A+0000.125\r)", reading("0.125"), mitutoyoQM},
    {"mitutoyo-digimatic", R"(01A+00.12345\r)", reading("0.12345"), mitutoyoQM},
    {"mitutoyo-digimatic", R"(01A+000.1234\r)", reading("0.1234"), mitutoyoQM},
    {"mitutoyo-digimatic", R"(01A-001.2340\r)", reading("-1.2340"), gageMux},
};

std::string describe(const ParseResult& result)
{
    std::ostringstream text;
    PrintTo(result, &text);
    return text.str();
}

std::string describe(const Expected& expected)
{
    switch (expected.kind) {
    case Kind::deviceError: return "a device error";
    case Kind::ignored: return "ignored";
    case Kind::unreadable: return "no match";
    case Kind::reading: break;
    }
    return "reading «" + std::string(expected.value) + "» (unit " + std::string(expected.unit.value_or("-")) + ", "
        + (expected.stable ? "stable" : "unstable") + ")";
}

bool isReadingOf(const Reading& reading, const Expected& expected)
{
    const std::optional<std::string> unit = reading.unit ? std::optional(reading.unit->str()) : std::nullopt;
    const std::optional<std::string> expectedUnit =
        expected.unit ? std::optional(std::string(*expected.unit)) : std::nullopt;
    return expected.kind == Kind::reading && !reading.isText && reading.text.str() == expected.value
        && unit == expectedUnit && reading.stable == expected.stable;
}

const std::vector<DeviceTemplate>& delivered()
{
    static const auto templates = TemplateLibrary::load(templateFolder);
    return templates;
}

const DeviceTemplate* deliveredTemplate(std::string_view id)
{
    const auto isIt = [&](const DeviceTemplate& deviceTemplate) { return deviceTemplate.id.str() == id; };
    const auto found = std::find_if(delivered().begin(), delivered().end(), isIt);
    return found == delivered().end() ? nullptr : &*found;
}

// The frames a device session cuts from the line: an idle-gap template's frame comes with the
// pause after it; anything else still held must be a line end that begins the next frame, or
// the checksum that follows a start-end frame.
std::vector<Bytes> sessionFrames(const DeviceTemplate& deviceTemplate, const Bytes& bytes, std::string& problem)
{
    const auto isNoLineEnd = [](std::uint8_t byte) { return byte != '\r' && byte != '\n'; };
    Framer framer(deviceTemplate.framing);
    auto frames = framer.feed(bytes);
    auto rest = framer.flush();
    if (std::holds_alternative<FramingRule::IdleGap>(deviceTemplate.framing.value)) {
        if (rest) {
            frames.push_back(std::move(*rest));
        }
    } else if (rest && !std::holds_alternative<FramingRule::StartEnd>(deviceTemplate.framing.value)
               && std::any_of(rest->begin(), rest->end(), isNoLineEnd)) {
        problem = "left unframed: «" + Escapes::visible(*rest) + "»";
    }
    return frames;
}

// The frames automatic detection cuts from a capture: what the framer still holds at the end
// is one more frame.
std::vector<Bytes> detectionFrames(const DeviceTemplate& deviceTemplate, const Bytes& bytes)
{
    Framer framer(deviceTemplate.framing);
    auto frames = framer.feed(bytes);
    if (auto rest = framer.flush()) {
        frames.push_back(std::move(*rest));
    }
    return frames;
}

std::vector<ParseResult> parseAll(const DeviceTemplate& deviceTemplate, const std::vector<Bytes>& frames)
{
    const Parser parser(deviceTemplate.parse);
    std::vector<ParseResult> results;
    for (const auto& frame : frames) {
        results.push_back(parser.parse(frame, "Documented", at));
    }
    return results;
}

bool isResultOfKind(const ParseResult& result, const Expected& expected)
{
    switch (expected.kind) {
    case Kind::reading: return result.reading() && isReadingOf(*result.reading(), expected);
    case Kind::deviceError: return result.deviceError() != nullptr;
    case Kind::unreadable: return result.noMatch() != nullptr;
    case Kind::ignored: break;
    }
    return false;
}

// One result of the expected kind (none for an ignored line), every other frame ignored: the
// rest of a line end.
bool readsAsExpected(const std::vector<ParseResult>& results, const Expected& expected)
{
    const auto count = [&](auto predicate) { return std::count_if(results.begin(), results.end(), predicate); };
    const auto ofKind = count([&](const ParseResult& result) { return isResultOfKind(result, expected); });
    const auto ignoredFrames = count([](const ParseResult& result) { return result.isIgnored(); });
    return ofKind == (expected.kind == Kind::ignored ? 0 : 1)
        && ofKind + ignoredFrames == static_cast<std::ptrdiff_t>(results.size());
}

TEST(DocumentedLines, EveryTemplateReadsTheLinesOfItsProtocol)
{
    for (const auto& row : documentedLines) {
        SCOPED_TRACE(std::string(row.templateID) + " «" + std::string(row.line) + "», " + std::string(row.source));
        const auto* deviceTemplate = deliveredTemplate(row.templateID);
        ASSERT_TRUE(deviceTemplate) << "no delivered template " << row.templateID;
        std::string problem;
        const auto frames = sessionFrames(*deviceTemplate, Escapes::decode(row.line), problem);
        EXPECT_EQ(problem, "");
        const auto results = parseAll(*deviceTemplate, frames);
        if (!readsAsExpected(results, row.expected)) {
            std::string made;
            for (const auto& result : results) {
                made += "\n  " + describe(result);
            }
            ADD_FAILURE() << "expected " << describe(row.expected) << "; the template made:" << made;
        }
    }
}

// Every line against every template, cut as automatic detection cuts a capture. Prints, per
// template, its protocol's lines (and how many of them the manuals print as they stand), the
// readings among them, and the other protocols' lines it reads, always as the same reading.
TEST(DocumentedLines, NoTemplateReadsAnotherProtocolsLineAsADifferentReading)
{
    struct Tally {
        int lines = 0;
        int printed = 0;
        int readings = 0;
        int othersReadAlike = 0;
    };
    std::map<std::string, Tally> tallies;
    for (const auto& deviceTemplate : delivered()) {
        auto& tally = tallies[deviceTemplate.id.str()];
        for (const auto& row : documentedLines) {
            const bool own = row.templateID == deviceTemplate.id.str();
            tally.lines += own ? 1 : 0;
            tally.printed += own && !row.built ? 1 : 0;
            tally.readings += own && row.expected.kind == Kind::reading ? 1 : 0;
            const auto frames = detectionFrames(deviceTemplate, Escapes::decode(row.line));
            for (const auto& result : parseAll(deviceTemplate, frames)) {
                const auto* read = result.reading();
                if (!read) {
                    continue;
                }
                if (!isReadingOf(*read, row.expected)) {
                    ADD_FAILURE() << deviceTemplate.id.str() << " reads " << row.templateID << "'s «" << row.line
                                  << "» as " << describe(result) << ", but it stands for " << describe(row.expected);
                } else if (!own) {
                    ++tally.othersReadAlike;
                }
            }
        }
    }

    std::cout << "template                   lines  printed  readings  others' lines read alike\n";
    for (const auto& [id, tally] : tallies) {
        std::cout << std::left << std::setw(25) << id << std::right << std::setw(7) << tally.lines << std::setw(9)
                  << tally.printed << std::setw(10) << tally.readings << std::setw(26) << tally.othersReadAlike
                  << "\n";
    }
    for (const auto& row : documentedLines) {
        if (row.expected.kind == Kind::unreadable) {
            std::cout << "not read: " << row.templateID << " «" << row.line << "»: " << row.expected.why << "\n";
        }
    }
}

} // namespace
} // namespace tavro
