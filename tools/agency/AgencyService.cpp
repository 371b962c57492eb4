/*
 * Implements the agency's three answers over a decoded form, along with the decoders they rely on.
 * obtener appends a new code to codis.txt in the data folder. procesar accepts a package only for
 * a code already in that file: it decodes the variant base64, checks the MD5 of the compressed
 * bytes, inflates them, and writes paquet.xml and enviament.txt into a folder named by the code.
 * datosempresa answers the built-in company or a file from empreses/. mutex_ serializes every read
 * and write of codis.txt and the package folders, while refusal checks and decoding run outside
 * it.
 */
#include "tools/agency/AgencyService.h"

#include <array>
#include <charconv>
#include <fstream>
#include <openssl/evp.h>
#include <sstream>
#include <zlib.h>

namespace praxa::agency {

namespace fs = std::filesystem;

namespace {

// Returns -1 for any character that is not a hex digit; callers treat a negative value as a decode
// failure.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A '+' becomes a space and %XX becomes one byte. A '%' without two hex digits after it, as in
// "%4" at the end or "%%%", fails the whole value.
std::optional<std::string> urlDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both lengths are checked before reading, so a '%' at the end never reads past the
            // view.
            const int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
            const int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            out.push_back(static_cast<char>(hi * 16 + lo));
            // Together with the loop's ++i, this skips the two consumed hex digits.
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// A missing field reads as empty, so an absent codMELVA or comprobacion fails the checks that
// reject empty values.
std::string value(const Form& form, const std::string& name) {
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

// Writes to "<path>.tmp" and then renames it over the target, so the target holds either the old
// bytes or the new ones. The inner block closes the stream before the rename. A write failure
// throws and leaves the .tmp file.
void writeFileAtomic(const fs::path& path, std::string_view bytes) {
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            throw std::runtime_error("cannot write " + temp.string());
        }
    }
    fs::rename(temp, path);
}

// Accepts 1 to 64 letters, digits, '-' or '_'. Such a value has no separator or dot, so it can
// name a folder or file inside the data folder.
bool safeCode(const std::string& code) {
    if (code.empty() || code.size() > 64) {
        return false;
    }
    for (const char c : code) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                        (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A made-up company that the lookup knows without any data folder (Windows-1252).
constexpr const char* kSampleNif = "B00000000";
const char* const kSampleCompany =
    "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
    "<empreses><empresa>"
    "<nif>B00000000</nif><nom>Empresa de Prova Fict\xED"
    "cia, S.L.</nom><sigla>EPF</sigla>"
    "<formjurid>Societat limitada</formjurid><adreca>Carrer Major, 1</adreca><cp>08001</cp>"
    "<municipi>Barcelona</municipi><comarca>Barcelon\xE8s</comarca><web>www.example.com</web>"
    "<telefon>930000000</telefon><fax>930000001</fax><anyfund>2001</anyfund>"
    "<activitat>Serveis d'enginyeria i assaig</activitat><ccae>7112</ccae><iae>843.1</iae>"
    "<animlucre>S</animlucre>"
    "<dadeseco><exercici><any>2017</any><plantilla>12.5</plantilla>"
    "<facturacio>1250000.75</facturacio><export>150000</export><actiu>800000.5</actiu>"
    "<pressupost>0</pressupost><distribcap>"
    "<accionista><anom>Soci Primer</anom><aplant>3</aplant><afact>200000</afact>"
    "<apercent>60</apercent></accionista>"
    "<accionista><anom>Soci Segon</anom><aplant>1</aplant><afact>50000.5</afact>"
    "<apercent>40</apercent></accionista>"
    "</distribcap></exercici></dadeseco>"
    "</empresa></empreses>";

} // namespace

// "a=1&b=x+y%26" gives {a:"1", b:"x y&"}. Empty pairs, as in "a&&b", are skipped, and a pair
// without '=' gets an empty value. emplace keeps the first of two equal names. An empty body gives
// an empty form, and any bad escape rejects the whole body.
std::optional<Form> parseForm(std::string_view body) {
    Form form;
    size_t pos = 0;
    while (pos <= body.size() && !body.empty()) {
        const size_t amp = body.find('&', pos);
        const std::string_view pair =
            body.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            auto name = urlDecode(pair.substr(0, eq));
            auto val = eq == std::string_view::npos ? std::optional<std::string>("")
                                                    : urlDecode(pair.substr(eq + 1));
            if (!name || !val) {
                return std::nullopt;
            }
            form.emplace(std::move(*name), std::move(*val));
        }
        // The last pair has no '&' after it; stopping here keeps pos from moving past the end.
        if (amp == std::string_view::npos) {
            break;
        }
        pos = amp + 1;
    }
    return form;
}

std::optional<std::string> decodeVariantBase64(std::string_view text) {
    // Maps the 64 alphabet characters to 0..63 and every other byte to -1; it is built once.
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        const std::string_view alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-*";
        for (size_t i = 0; i < alphabet.size(); ++i) {
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
        }
        return t;
    }();
    size_t end = text.size();
    // Strips at most two trailing '.' fill characters.
    while (end > 0 && text[end - 1] == '.' && text.size() - end < 2) {
        --end;
    }
    // A single leftover character carries only 6 bits, less than one byte, so a length of 1 mod 4
    // is rejected.
    if (end % 4 == 1) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(end / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        const int v = table[static_cast<unsigned char>(text[i])];
        if (v < 0) {
            return std::nullopt;
        }
        // "QUI" gives the values 16, 20 and 8, which make the bytes 0x41 and 0x42, with 2 bits
        // left unused. At most 13 bits are pending at a time, so high bits shifted out are never
        // read.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// Digest bytes become upper-case hex, and leading zeros are then removed, so a digest starting
// 0x0A gives text starting "A". An all-zero digest gives "0".
std::string md5Text(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    const auto first = text.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : text.substr(first);
}

std::optional<std::string> inflateBytes(std::string_view data, size_t limit) {
    z_stream zs{};
    // 15 + 32 is zlib's setting for a full window with automatic detection of a zlib or gzip
    // header.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {
        return std::nullopt;
    }
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char chunk[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            break;
        }
        out.append(chunk, sizeof chunk - zs.avail_out);
        // The limit is checked after appending, so up to one 64 KiB chunk past the limit is read
        // before refusing.
        if (out.size() > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Input is used up, the stream has not ended and output space is left, so further calls
        // cannot progress; this is treated as a truncated stream.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_BUF_ERROR; // the stream ended early
            break;
        }
    }
    inflateEnd(&zs);
    // Only a stream that reached its end counts. Input bytes after that end are not read.
    if (rc != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

AgencyService::AgencyService(fs::path dataDir, ServiceOptions options)
    : dataDir_(std::move(dataDir)), options_(std::move(options)) {
    // Throws when the folder cannot be created; main catches this and exits with 1.
    fs::create_directories(dataDir_);
}

// Project and application are checked first ("acceso"), then version ("version"). An empty result
// means accepted, and each service checks it before any other field.
std::string AgencyService::refusal(const Form& form) const {
    if (value(form, "proyecto") != options_.proyecto ||
        value(form, "aplicacion") != options_.aplicacion) {
        return "acceso";
    }
    if (value(form, "version") != options_.version) {
        return "version";
    }
    return {};
}

// The code number is one more than the count of newline-terminated lines in codis.txt, and a
// missing file counts as 0. For example, 41 lines give "000042" and the code "2018000042"; past
// 999999 the number has seven digits. The caller must hold mutex_, since the whole file is read
// and rewritten.
std::string AgencyService::nextCode() {
    const fs::path counterFile = dataDir_ / "codis.txt";
    std::string existing;
    {
        std::ifstream in(counterFile, std::ios::binary);
        std::ostringstream b;
        b << in.rdbuf();
        existing = b.str();
    }
    long count = 0;
    for (const char c : existing) {
        count += c == '\n';
    }
    std::string number = std::to_string(count + 1);
    number.insert(0, number.size() < 6 ? 6 - number.size() : 0, '0');
    const std::string code = "2018" + number;
    writeFileAtomic(counterFile, existing + code + "\n");
    return code;
}

// Needs an exact line match. It takes mutex_ itself, so it must not be called while mutex_ is
// held; procesar calls it before locking.
bool AgencyService::isIssued(const std::string& code) {
    std::lock_guard lock(mutex_);
    std::ifstream in(dataDir_ / "codis.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line == code) {
            return true;
        }
    }
    return false;
}

std::string AgencyService::obtener(const Form& form) {
    if (auto word = refusal(form); !word.empty()) {
        return word;
    }
    // The lock spans the read and rewrite in nextCode, so two concurrent requests cannot get the
    // same number.
    std::lock_guard lock(mutex_);
    return "OK\r\n" + nextCode();
}

std::string AgencyService::procesar(const Form& form) {
    if (auto word = refusal(form); !word.empty()) {
        return word;
    }
    const std::string code = value(form, "codMELVA");
    // A code that fails safeCode is refused before it is used in a path.
    if (!safeCode(code) || !isIssued(code)) {
        return "acceso";
    }
    const auto packed = decodeVariantBase64(value(form, "xml"));
    const std::string check = value(form, "comprobacion");
    // The MD5 covers the decoded compressed bytes, not the inflated package.
    if (!packed || packed->empty() || check.empty() || md5Text(*packed) != check) {
        return "HASHROIN";
    }
    // The inflate limit comes from ServiceOptions::maxInflated, 512 MiB by default.
    const auto package = inflateBytes(*packed, options_.maxInflated);
    if (!package) {
        return "HASHROIN";
    }
    std::lock_guard lock(mutex_);
    const fs::path folder = dataDir_ / code;
    fs::create_directories(folder);
    writeFileAtomic(folder / "paquet.xml", *package);
    std::string summary;
    // The summary records these form fields and the compressed size, not the package text.
    for (const char* name : {"proyecto", "aplicacion", "version", "codMELVA", "comprobacion"}) {
        summary += std::string(name) + "=" + value(form, name) + "\r\n";
    }
    summary += "bytes=" + std::to_string(packed->size()) + "\r\n";
    writeFileAtomic(folder / "enviament.txt", summary);
    return "DECATEGORIA";
}

std::string AgencyService::datosempresa(const Form& form) {
    if (auto word = refusal(form); !word.empty()) {
        return word;
    }
    const std::string nif = value(form, "cif");
    // The built-in company is checked first, so it is answered even when a file of the same name
    // exists.
    if (nif == kSampleNif) {
        return kSampleCompany;
    }
    if (safeCode(nif)) {
        // The NIF is used in a file name only after safeCode accepts it; any other value goes
        // straight to the wserror reply.
        std::ifstream in(dataDir_ / "empreses" / (nif + ".xml"), std::ios::binary);
        if (in) {
            std::ostringstream b;
            b << in.rdbuf();
            return b.str();
        }
    }
    return "wserror: No hi ha dades de l'empresa amb aquest NIF.";
}

} // namespace praxa::agency
