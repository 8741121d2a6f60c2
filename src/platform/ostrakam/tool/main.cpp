// ostrakam-tool: what the simulated code readers offer, from the command line.
#include "Ostrakam/GigEVision.h"
#include "Ostrakam/Ostrakam.h"
#include "Ostrakam/Simulator.h"

#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

using namespace Corvan::GenICam;
using Corvan::Infra::CString;
using Corvan::Infra::TVector;

namespace {

// The result doubles as the exit status: 0 when help was asked for and goes to standard output, 2
// when the command line was wrong.
int usage(FILE* out = stderr)
{
    std::fprintf(out,
                 "usage: ostrakam-tool [--dir FOLDER] [--gige INTERFACES] COMMAND ...\n"
                 "  list                          list the cameras discovery finds\n"
                 "  tree KEY                      dump the feature tree\n"
                 "  get KEY FEATURE               read a feature\n"
                 "  set KEY FEATURE VALUE         write a feature\n"
                 "  exec KEY FEATURE              execute a command\n"
                 "  read-reg KEY ADDRESS          read a 32-bit register\n"
                 "  write-reg KEY ADDRESS VALUE   write a 32-bit register\n"
                 "  read-block KEY TYPE [FILE]    read a block (to FILE, else to standard output)\n"
                 "Numbers are decimal, 0x-prefixed hexadecimal or 0-prefixed octal.\n"
                 "--gige reaches GigE Vision cameras through the named interfaces (\"all\" or a\n"
                 "comma list such as \"eth0,eth1\"); without it GigEVision/Interfaces of\n"
                 "Conf/config.ini beside the program is used, and empty leaves them out.\n");
    return out == stdout ? 0 : 2;
}

// Returns 2 like usage(), which keeps bad input apart from the 1 that fail() gives for a failed
// operation.
int badNumber(const char* what, const char* text)
{
    std::fprintf(stderr, "ostrakam-tool: %s \"%s\" is not a valid number\n", what, text);
    return 2;
}

// Whole text as an unsigned number no larger than `max`; no sign, no trailing characters.
bool parseUnsigned(const char* text, uint64_t max, uint64_t& out)
{
    // strtoull accepts a minus sign and wraps, so "-1" would come out as 18446744073709551615;
    // signs are therefore refused before the call.
    if (!text || !*text || *text == '-' || *text == '+' || *text == ' ')
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    // `end == text` means no digits were found, and a character left at `end` refuses input such
    // as "12x". Base 0 lets the prefix decide: "0x10" is 16, "010" is 8.
    if (errno != 0 || end == text || *end != '\0' || v > max)
        return false;
    out = v;
    return true;
}

// As parseUnsigned, but signs are allowed and the range is that of int64_t; strtoll reports
// anything beyond it through errno.
bool parseSigned(const char* text, int64_t& out)
{
    if (!text || !*text || *text == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0')
        return false;
    out = v;
    return true;
}

// Same scheme for floating point: "1e999" overflows, sets errno and is refused. `out` is written
// only on success.
bool parseDouble(const char* text, double& out)
{
    if (!text || !*text || *text == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0')
        return false;
    out = v;
    return true;
}

// Matches the exact lower-case words or a single digit; "True" or "01" is refused and leaves `out`
// as it was.
bool parseBool(const char* text, bool& out)
{
    if (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0)
        out = true;
    else if (std::strcmp(text, "false") == 0 || std::strcmp(text, "0") == 0)
        out = false;
    else
        return false;
    return true;
}

// Prints the library's last error, so call it straight after the call that failed, before another
// library call can replace the message.
int fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, Corvan::Infra::getLastError().getErrMsg());
    return 1;
}

const char* typeName(int32_t t)
{
    switch (t) {
    case eFeatureInt: return "int";
    case eFeatureFloat: return "float";
    case eFeatureEnum: return "enum";
    case eFeatureBool: return "bool";
    case eFeatureString: return "string";
    case eFeatureCommand: return "command";
    case eFeatureCategory: return "category";
    case eFeatureRegister: return "register";
    default: return "?";
    }
}

// Failures become text instead of an error status, so one feature that cannot be read does not
// stop a dump of the whole tree.
CString valueText(CInternalParameterNode& n, int32_t type)
{
    if (!n.isReadable())
        return "<not readable>";
    switch (type) {
    case eFeatureInt: { int64_t v; return n.getIntValue(v) ? std::to_string(v) : "<error>"; }
    case eFeatureFloat: { double v; return n.getFloatValue(v) ? std::to_string(v) : "<error>"; }
    case eFeatureBool: { bool v; return n.getBoolValue(v) ? (v ? "true" : "false") : "<error>"; }
    case eFeatureString: { CString v; return n.getStringValue(v) ? "\"" + v + "\"" : "<error>"; }
    // An enum is shown by its symbol, which takes two steps: read the number, then look up its
    // name. If either fails the result is "<error>".
    case eFeatureEnum: {
        uint64_t v; CString s;
        return n.getEnumValue(v) && n.getEnumSymbolByValue(v, s) ? s : "<error>";
    }
    // Commands, categories and registers have no text form here and give an empty string.
    default: return "";
    }
}

// Runs a full discovery for each lookup and returns the first camera whose key matches exactly, or
// null when none does.
ICameraPtr findCamera(const CString& key)
{
    TVector<ICameraPtr> cams;
    _DiscoveryModeInfo m{};
    m.mode = eDiscoveryAll;
    CSystem::getInstance().discoveryEx(cams, m);
    for (auto& c : cams)
        if (key == c->getKey())
            return c;
    return nullptr;
}

// GigEVision/Interfaces of the program's Conf/config.ini.
CString configuredInterfaces()
{
    // The link is resolved to the real executable, so the configuration is found whatever the
    // working directory, and also when the tool is started through a symbolic link. No Qt
    // application object exists here that could be asked for the path.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString ini = QFileInfo(exe).absolutePath() + QStringLiteral("/Conf/config.ini");
    // A missing file, like a missing key below, gives an empty string, which main() takes as no
    // GigE Vision.
    if (!QFileInfo::exists(ini))
        return CString();
    QSettings settings(ini, QSettings::IniFormat);
    return settings.value(QStringLiteral("GigEVision/Interfaces")).toString().trimmed().toStdString();
}

} // namespace

// Options come first, then the command, the camera key and the command's arguments, with `i`
// moving along them. Exit status is 0 for success, 1 for a failed operation and 2 for a wrong
// command line.
int main(int argc, char** argv)
{
    // Help is looked for in every position and before anything else, so it works without touching
    // a camera or the configuration.
    for (int a = 1; a < argc; ++a)
        if (std::strcmp(argv[a], "--help") == 0 || std::strcmp(argv[a], "-h") == 0)
            return usage(stdout);
    int i = 1;
    // An option counts only if a value follows. A lone "--dir" is taken as the command instead and
    // ends in the usage text, as no key comes after it. --dir is tested before --gige, so when
    // both are given they must stand in that order.
    if (i + 1 < argc && std::strcmp(argv[i], "--dir") == 0) {
        Sim::CSimulator::instance().setDescriptionFolder(argv[i + 1]);
        i += 2;
    }
    CString gige = configuredInterfaces();
    // The command line replaces the configured interfaces rather than adding to them; an empty
    // argument therefore switches GigE Vision off for this run.
    if (i + 1 < argc && std::strcmp(argv[i], "--gige") == 0) {
        gige = argv[i + 1];
        i += 2;
    }
    if (!gige.empty()) {
        CString error;
        // A refused interface list is only reported; the command goes on with the cameras that
        // discovery still finds.
        if (!GigEVision::setInterfaces(gige, &error))
            std::fprintf(stderr, "ostrakam-tool: GigE Vision: %s\n", error.c_str());
    }
    if (i >= argc)
        return usage();
    const CString cmd = argv[i++];
    // Handled before the check for a key below, since listing is the one command that takes none.
    if (cmd == "list") {
        TVector<ICameraPtr> cams;
        _DiscoveryModeInfo m{};
        m.mode = eDiscoveryAll;
        if (!CSystem::getInstance().discoveryEx(cams, m))
            return fail("discovery");
        for (auto& c : cams)
            std::printf("%-22s %-5s %-10s %-10s %-14s %-18s %s\n", c->getKey(), c->getType() == eTypeUsb3 ? "USB3" : "GigE",
                        c->getVendorName(), c->getModelName(), c->getSerialNumber(),
                        c->getType() == eTypeUsb3 ? "-" : c->getIpAddress(), c->getDeviceVersion());
        std::printf("%zu camera(s)\n", cams.size());
        return 0;
    }
    if (i >= argc)
        return usage();
    // Arguments are checked before the camera is opened.
    const int argsLeft = argc - i - 1;
    // `i` still stands on KEY here, so the arguments start at i + 1. For "write-reg K 0x10 5",
    // argc is 5 and i is 2, which leaves 2 arguments. `number` holds the value of write-reg or the
    // type of read-block; both are capped at 32 bits, so the later casts to uint32_t lose nothing.
    uint64_t address = 0, number = 0;
    if (cmd == "read-reg" || cmd == "write-reg") {
        if (argsLeft < (cmd == "read-reg" ? 1 : 2))
            return usage();
        if (!parseUnsigned(argv[i + 1], UINT64_MAX, address))
            return badNumber("address", argv[i + 1]);
        if (cmd == "write-reg" && !parseUnsigned(argv[i + 2], UINT32_MAX, number))
            return badNumber("32-bit value", argv[i + 2]);
    } else if (cmd == "read-block") {
        if (argsLeft < 1)
            return usage();
        if (!parseUnsigned(argv[i + 1], UINT32_MAX, number))
            return badNumber("block type", argv[i + 1]);
    } else if (!((cmd == "tree" && argsLeft >= 0) || ((cmd == "get" || cmd == "exec") && argsLeft >= 1) ||
                 (cmd == "set" && argsLeft >= 2))) {
        // Reached by unknown commands and by known ones with too few arguments. The value of "set"
        // is not checked yet, because its format depends on the feature's type.
        return usage();
    }
    // Steps past KEY: from here on argv[i] is the command's first argument and argv[i - 1] the
    // key.
    ICameraPtr cam = findCamera(argv[i++]);
    if (!cam) {
        std::fprintf(stderr, "no camera with key %s\n", argv[i - 1]);
        return 1;
    }
    // Commands that only read ask for control access as well.
    if (!cam->connect(eAccessControl))
        return fail("connect");
    CInternalCameraPtr internal = cam->getInternalCamera();
    int rc = 0;
    if (cmd == "tree") {
        // A std::function because the lambda calls itself by name; an `auto` variable could not be
        // used inside its own initialiser.
        std::function<void(const CString&, int)> dump = [&](const CString& name, int depth) {
            CInternalParameterNode n(internal, name.c_str());
            int32_t type = 0, vis = 0;
            n.getType(type);
            n.getVisibility(vis);
            // Missing states come first, then the access letters: a usable feature shows "RW", one
            // neither implemented nor available " NI NA--".
            CString flags;
            flags += n.isImplemented() ? "" : " NI";
            flags += n.isAvailable() ? "" : " NA";
            flags += n.isReadable() ? "R" : "-";
            flags += n.isWriteable() ? "W" : "-";
            // The empty string padded to depth * 2 makes the indent, so depth 3 gives six spaces.
            std::printf("%*s%s [%s %s vis=%d]", depth * 2, "", name.c_str(), typeName(type), flags.c_str(), vis);
            if (type != eFeatureCategory && type != eFeatureCommand)
                std::printf(" = %s", valueText(n, type).c_str());
            TVector<CString> sel;
            if (n.getSelectorsName(sel) && !sel.empty()) {
                std::printf("  (selected by");
                for (auto& s : sel) std::printf(" %s", s.c_str());
                std::printf(")");
            }
            std::printf("\n");
            TVector<CString> kids;
            // Only categories are followed, so the recursion ends at the features themselves.
            if (type == eFeatureCategory && n.getChildren(kids))
                for (auto& k : kids) dump(k, depth + 1);
        };
        dump("Root", 0);
    } else if (cmd == "get" && i < argc) {
        CInternalParameterNode n(internal, argv[i]);
        int32_t type = 0;
        if (!n.getType(type))
            rc = fail("get");
        else
            std::printf("%s\n", valueText(n, type).c_str());
    } else if (cmd == "set" && i + 1 < argc) {
        CInternalParameterNode n(internal, argv[i]);
        int32_t type = 0;
        bool ok = n.getType(type);
        const char* v = argv[i + 1];
        int64_t iv = 0;
        double fv = 0;
        bool bv = false;
        if (ok) {
            // The text can be parsed only now that the type is known. The camera is already
            // connected, so each refusal disconnects before it returns 2.
            switch (type) {
            case eFeatureInt:
                if (!parseSigned(v, iv)) {
                    cam->disConnect();
                    return badNumber("integer value", v);
                }
                ok = n.setIntValue(iv);
                break;
            case eFeatureFloat:
                if (!parseDouble(v, fv)) {
                    cam->disConnect();
                    return badNumber("float value", v);
                }
                ok = n.setFloatValue(fv);
                break;
            case eFeatureBool:
                if (!parseBool(v, bv)) {
                    cam->disConnect();
                    std::fprintf(stderr, "ostrakam-tool: boolean value \"%s\" is not true, false, 1 or 0\n", v);
                    return 2;
                }
                ok = n.setBoolValue(bv);
                break;
            case eFeatureString: ok = n.setStringValue(v); break;
            // The enum is set by its symbol, the same text that "get" prints, not by its number.
            case eFeatureEnum: ok = n.setEnumValueBySymbol(v); break;
            // Sets an error of its own because no library call has failed here, and fail() below
            // prints the last error.
            default: ok = false; Corvan::Infra::setLastError(eErrWrongType, "feature has no value");
            }
        }
        rc = ok ? 0 : fail("set");
    } else if (cmd == "exec" && i < argc) {
        rc = CInternalParameterNode(internal, argv[i]).execute() ? 0 : fail("exec");
    } else if ((cmd == "read-reg" && i < argc) || (cmd == "write-reg" && i + 1 < argc)) {
        auto assistant = CInternalAssistant::getInstance(internal);
        if (!assistant)
            return fail("register access");
        if (cmd == "read-reg") {
            // A register travels in an 8-byte buffer although its value has 32 bits; fromRegBuffer
            // and toRegBuffer convert between the two.
            uint64_t buf = 0;
            if (assistant->readReg(address, buf, 8))
                std::printf("0x%08X\n", fromRegBuffer(buf));
            else
                rc = fail("read-reg");
        } else {
            rc = assistant->writeReg(address, toRegBuffer(uint32_t(number)), 8) ? 0 : fail("write-reg");
        }
    } else if (cmd == "read-block" && i < argc) {
        auto assistant = CInternalAssistant::getInstance(internal);
        if (!assistant)
            return fail("register access");
        const uint32_t type = uint32_t(number);
        uint64_t buf = 0;
        // The order matters: writing the type selects the block, and only then is the length read.
        // The || keeps that order and skips the read when the write fails.
        if (!assistant->writeReg(Sim::kRegBlockType, toRegBuffer(type), 8) || !assistant->readReg(Sim::kRegBlockLength, buf, 8))
            return fail("read-block");
        const uint32_t length = fromRegBuffer(buf);
        // The length comes from the camera and sizes the buffer below, so it is checked against
        // the limit before any memory is allocated.
        if (length > Sim::kMaxBlockLength) {
            std::fprintf(stderr, "read-block: camera reports an invalid length %u\n", length);
            return 1;
        }
        if (!assistant->readReg(Sim::kRegBlockCrc, buf, 8))
            return fail("read-block");
        const uint32_t crc = fromRegBuffer(buf);
        TVector<uint8_t> data(length);
        uint32_t done = 0;
        while (done < length) {
            // Reads at most 512 bytes at a time: a block of 1300 bytes takes 512, 512 and 276.
            uint32_t n = std::min<uint32_t>(512, length - done);
            const uint32_t want = n;
            // `n` goes in as the size wanted and is compared afterwards as the size delivered,
            // hence the copy in `want`. The address is the same for every chunk; only the place in
            // `data` moves on.
            if (!assistant->readMemory(Sim::kMemBlockWindow, data.data() + done, n))
                return fail("read-block");
            // Zero bytes would keep the loop running for ever, and more than asked for would carry
            // `done` past `length`. A shorter delivery is fine, as the next round asks for the
            // rest.
            if (n == 0 || n > want) {
                std::fprintf(stderr, "read-block: camera delivered %u bytes for %u\n", n, want);
                return 1;
            }
            done += n;
        }
        // Written once all data is in and before the CRC is compared, so it also happens on a
        // mismatch.
        assistant->writeReg(Sim::kRegBlockStatus, toRegBuffer(0), 8);
        if (Sim::crc32(data.data(), data.size()) != crc) {
            std::fprintf(stderr, "read-block: CRC mismatch\n");
            return 1;
        }
        if (i + 1 < argc) {
            std::ofstream out(argv[i + 1], std::ios::binary);
            out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
            // Also catches a file that could not be opened, since the stream then stays in its
            // failed state through the write.
            if (!out) {
                std::fprintf(stderr, "read-block: cannot write %s\n", argv[i + 1]);
                return 1;
            }
        } else {
            std::fwrite(data.data(), 1, data.size(), stdout);
        }
        // Goes to standard error so that standard output carries nothing but the block's bytes
        // when it is piped or redirected.
        std::fprintf(stderr, "%u bytes, CRC 0x%08X\n", length, crc);
    } else {
        rc = usage();
    }
    cam->disConnect();
    return rc;
}
