/*
 * Reads quiz content text files into Category values. Each file's lines are held in a
 * CategoryParser, which walks them once with the cursor m_next and acts on the first word of each
 * line. Named tables are stored as they appear, so a template can expand into one question per row
 * of a table, filling in placeholders. Every text is converted from UTF-8 to ISO-8859-1. Any error
 * throws ContentError naming the file and the 1-based line. readDirectory parses each .txt file in
 * sorted order, and readInventedForms loads a separate one-per-line list, which is empty when that
 * file does not exist.
 */
#include "tools/resbuild/ContentReader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace resbuild {

namespace {

using Row = std::vector<std::string>;

// Every row has the same number of fields as the first, and there is at least one row; readTable
// enforces both.
struct Table {
    std::vector<Row> rows;
};

// The five lines of an item or a template, each with its source line for messages.
struct ItemLines {
    std::string question, right, explanation;
    std::vector<std::string> wrong;
};

// Strips only spaces, tabs and carriage returns, so CRLF files work even though getline splits on
// '\n' alone; an all-blank text yields an empty string.
std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Fields are trimmed; the same separator rules apply to every table row.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '|')) fields.push_back(trim(field));
    // getline yields nothing after a final '|', so "a|b|" would give two fields instead of three
    // without this push.
    if (!line.empty() && line.back() == '|') fields.push_back({});
    return fields;
}

// False when the text holds a character outside ISO-8859-1.
bool utf8ToLatin1(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if ((byte == 0xC2 || byte == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // Two-byte sequences led by 0xC2 or 0xC3 cover U+0080 to U+00FF; for example "é" is C3
            // A9, and ((0xC3 & 3) << 6) | (0xA9 & 0x3F) = 0xC0 | 0x29 = 0xE9.
            out += static_cast<char>(((byte & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

class CategoryParser {
public:
    // Splitting into lines up front lets m_next double as the 1-based number of the line last
    // read, which fail() reports.
    CategoryParser(const std::string& source, const std::string& name) : m_name(name) {
        std::istringstream in(source);
        std::string line;
        while (std::getline(in, line)) m_lines.push_back(line);
    }

    Category parse() {
        while (m_next < m_lines.size()) {
            std::string line = trim(m_lines[m_next++]);
            if (line.empty() || line[0] == '#') continue;
            // The keyword runs up to the first space; the argument is the trimmed rest, or empty
            // when there is none.
            std::string keyword = line.substr(0, line.find(' '));
            std::string argument = keyword.size() < line.size() ? trim(line.substr(keyword.size())) : "";
            if (keyword == "category") {
                if (!m_category.name.empty()) fail("a second category line");
                requireArgument(argument);
                m_category.name = toLatin1(argument);
            } else if (keyword == "subsection") {
                requireCategory();
                requireArgument(argument);
                m_category.subsections.push_back({toLatin1(argument), {}});
            } else if (keyword == "table") {
                requireArgument(argument);
                // Table names are shared across the whole file, not kept per subsection, so a name
                // may be defined only once per file.
                if (m_tables.count(argument)) fail("table \"" + argument + "\" defined twice");
                m_tables[argument] = readTable();
            } else if (keyword == "question") {
                Subsection& subsection = currentSubsection();
                // Saved before readItem moves the cursor: this is the number of the "question"
                // line itself, used for the origin and for conversion errors.
                size_t line = m_next;
                ItemLines item = readItem();
                // A plain question gets an empty row and no second table, so any placeholder in it
                // fails with "no field".
                subsection.questions.push_back(makeQuestion(item, {}, nullptr, {}, line));
            } else if (keyword == "template") {
                expandTemplate(argument);
            } else {
                fail("unknown line \"" + line + "\"");
            }
        }
        requireCategory();
        // An empty file, or one holding only tables and comments, is refused here.
        if (m_category.subsections.empty()) fail("no subsection");
        return std::move(m_category);
    }

private:
    // A line of 0 means the line just read; substitution and conversion pass the item's header
    // line instead.
    [[noreturn]] void fail(const std::string& message, size_t line = 0) const {
        throw ContentError(m_name + ":" + std::to_string(line ? line : m_next) + ": " + message);
    }

    void requireArgument(const std::string& argument) const {
        if (argument.empty()) fail("a name is missing");
    }
    void requireCategory() const {
        if (m_category.name.empty()) fail("the file must start with a category line");
    }

    Subsection& currentSubsection() {
        requireCategory();
        if (m_category.subsections.empty()) fail("an item before the first subsection");
        return m_category.subsections.back();
    }

    Table readTable() {
        Table table;
        size_t width = 0;
        while (true) {
            if (m_next >= m_lines.size()) fail("table without \"end\"");
            std::string line = trim(m_lines[m_next++]);
            if (line == "end") break;
            if (line.empty() || line[0] == '#') continue;
            Row row = splitFields(line);
            // The first non-blank, non-comment row fixes the width for the rest of the table.
            if (width == 0) width = row.size();
            if (row.size() != width)
                fail("a row of " + std::to_string(row.size()) + " fields, the table has " +
                     std::to_string(width));
            table.rows.push_back(std::move(row));
        }
        if (table.rows.empty()) fail("an empty table");
        return table;
    }

    ItemLines readItem() {
        ItemLines item;
        bool haveQuestion = false, haveRight = false, haveExplanation = false;
        while (true) {
            if (m_next >= m_lines.size()) fail("item without \"end\"");
            std::string line = trim(m_lines[m_next++]);
            if (line == "end") break;
            if (line.empty() || line[0] == '#') continue;
            // Each item line is a single letter, a space and a text; Q, A, W and E may come in any
            // order.
            if (line.size() < 2 || line[1] != ' ') fail("expected Q, A, W or E and a text");
            std::string text = trim(line.substr(2));
            if (text.empty()) fail("an empty text");
            switch (line[0]) {
                case 'Q':
                    if (haveQuestion) fail("a second Q line");
                    item.question = text, haveQuestion = true;
                    break;
                case 'A':
                    if (haveRight) fail("a second A line");
                    item.right = text, haveRight = true;
                    break;
                case 'W':
                    // Refusing a third W at once keeps wrong at most two, so makeQuestion's
                    // wrong[0] and wrong[1] are always valid after the count check below.
                    if (item.wrong.size() == 2) fail("a third W line");
                    item.wrong.push_back(text);
                    break;
                case 'E':
                    if (haveExplanation) fail("a second E line");
                    item.explanation = text, haveExplanation = true;
                    break;
                default:
                    fail("expected Q, A, W or E and a text");
            }
        }
        if (!haveQuestion || !haveRight || item.wrong.size() != 2 || !haveExplanation) {
            fail("an item needs one Q, one A, two W and one E line");
        }
        return item;
    }

    // Replaces {N}, {N^}, {OTHER.N} and {OTHER.N^}.
    std::string substitute(const std::string& pattern, const Row& row, const std::string& otherName,
                           const Row* other, size_t line) const {
        std::string out;
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (pattern[i] != '{') {
                out += pattern[i];
                continue;
            }
            // For example, "{2^} of {city.1}", with row {"paris", "france"} and second table
            // "city", gives "France of " followed by field 1 of the paired row.
            size_t close = pattern.find('}', i);
            if (close == std::string::npos) fail("an unclosed '{'", line);
            std::string key = pattern.substr(i + 1, close - i - 1);
            bool capital = !key.empty() && key.back() == '^';
            if (capital) key.pop_back();
            const Row* source = &row;
            size_t dot = key.find('.');
            if (dot != std::string::npos) {
                if (other == nullptr || key.substr(0, dot) != otherName)
                    fail("unknown table in {" + key + "}", line);
                source = other;
                key = key.substr(dot + 1);
            }
            // At most two digits, so field numbers run from 1 to 99, and each must exist in its
            // row.
            if (key.empty() || key.size() > 2 ||
                !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                fail("bad placeholder {" + key + "}", line);
            }
            size_t field = std::stoul(key);
            if (field == 0 || field > source->size()) fail("no field " + key + " in the table", line);
            std::string value = (*source)[field - 1];
            // std::toupper works on one byte, and substitution runs before Latin-1 conversion, so
            // only the first byte of the value can change.
            if (capital && !value.empty())
                value[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
            out += value;
            // The loop's ++i then steps past the '}'.
            i = close;
        }
        return out;
    }

    Question makeQuestion(const ItemLines& item, const Row& row, const Row* other,
                          const std::string& otherName, size_t line) const {
        auto expand = [&](const std::string& pattern) {
            // Placeholders are filled first and the result is converted, so table values pass
            // through the same ISO-8859-1 check as literal text.
            return toLatin1(substitute(pattern, row, otherName, other, line), line);
        };
        Question question;
        question.text = expand(item.question);
        question.right = expand(item.right);
        question.wrongFirst = expand(item.wrong[0]);
        question.wrongSecond = expand(item.wrong[1]);
        question.explanation = expand(item.explanation);
        // The origin is "file:line" of the item's header, shared by all questions from one
        // template.
        question.origin = m_name + ":" + std::to_string(line);
        return question;
    }

    void expandTemplate(const std::string& argument) {
        Subsection& subsection = currentSubsection();
        size_t line = m_next;
        std::istringstream names(argument);
        std::string tableName, otherName, extra;
        // Names are split on whitespace; reading a third word means too many names.
        names >> tableName >> otherName >> extra;
        if (tableName.empty() || !extra.empty()) fail("template needs one or two table names");
        const Table& table = findTable(tableName);
        const Table* other = otherName.empty() ? nullptr : &findTable(otherName);
        ItemLines item = readItem();
        // Rows of the second table are paired in turn, shifted by the template's position, so that two
        // templates over the same tables pair differently.
        size_t shift = m_templatesSeen++;
        for (size_t i = 0; i < table.rows.size(); ++i) {
            // For example, with three rows, a two-row second table and shift 1, rows 0, 1 and 2
            // pair with other rows 1, 0 and 1. m_templatesSeen counts every template in the file,
            // whatever tables it uses.
            const Row* pairRow = other ? &other->rows[(i + shift) % other->rows.size()] : nullptr;
            subsection.questions.push_back(makeQuestion(item, table.rows[i], pairRow, otherName, line));
            subsection.questions.back().fromTemplate = true;
        }
    }

    const Table& findTable(const std::string& name) const {
        auto found = m_tables.find(name);
        // A table must be defined earlier in the file than the template that names it.
        if (found == m_tables.end()) fail("no table \"" + name + "\" above");
        return found->second;
    }

    // UTF-8 in, ISO-8859-1 out; any character above U+00FF is refused.
    std::string toLatin1(const std::string& text, size_t line = 0) const {
        std::string out;
        if (!utf8ToLatin1(text, out)) fail("a character outside ISO-8859-1 in \"" + text + "\"", line);
        return out;
    }

    std::string m_name;
    std::vector<std::string> m_lines;
    size_t m_next = 0;
    Category m_category;
    std::map<std::string, Table> m_tables;
    size_t m_templatesSeen = 0;
};

}  // namespace

Category ContentReader::readCategory(const std::string& source, const std::string& name) {
    // Each call uses a fresh parser, so no tables or template counts carry over between files.
    return CategoryParser(source, name).parse();
}

QuizContent ContentReader::readDirectory(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // Only regular .txt files directly inside the directory are read; subdirectories are not
    // entered.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    // If the directory cannot be opened, the constructor sets error and leaves the range empty, so
    // the failure is reported here.
    if (error) throw ContentError(directory.string() + ": " + error.message());
    // Sorting the paths keeps the category order independent of the order in which the filesystem
    // lists entries.
    std::sort(files.begin(), files.end());
    QuizContent content;
    for (const auto& file : files) {
        // Binary mode keeps bytes as they are; any '\r' is removed later by trim.
        std::ifstream in(file, std::ios::binary);
        std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) throw ContentError(file.string() + ": cannot be read");
        // Only the file name, not the directory, labels messages and origins.
        content.categories.push_back(readCategory(source, file.filename().string()));
    }
    return content;
}

std::vector<std::string> ContentReader::readInventedForms(const std::filesystem::path& file) {
    std::error_code error;
    // A missing file means no forms. If the existence check itself errors, the code goes on to
    // open the file, which throws if that fails.
    if (!std::filesystem::exists(file, error) && !error) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file.string() + ": cannot be read");
    std::vector<std::string> forms;
    std::string line;
    // number counts every physical line from 1, including blank and comment lines, so messages
    // match the file.
    for (size_t number = 1; std::getline(in, line); ++number) {
        std::string form = trim(line);
        if (form.empty() || form[0] == '#') continue;
        std::string latin1;
        if (!utf8ToLatin1(form, latin1)) {
            throw ContentError(file.string() + ":" + std::to_string(number) +
                               ": a character outside ISO-8859-1 in \"" + form + "\"");
        }
        forms.push_back(latin1);
    }
    // bad() separates a read error from the normal end of the file, which sets only eof and fail.
    if (in.bad()) throw ContentError(file.string() + ": cannot be read");
    return forms;
}

}  // namespace resbuild
