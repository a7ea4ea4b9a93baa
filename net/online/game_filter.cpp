#include "net/online/game_filter.h"

#include <cctype>

namespace online {

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Parser {
    std::string_view s;
    std::size_t i = 0;
    std::string error;

    void skipSpace() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }
    bool fail(const char* why) {
        error = why;
        return false;
    }
    bool key(std::string& out) {
        skipSpace();
        const std::size_t start = i;
        if (i >= s.size() || !(std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_'))
            return fail("a key name was expected");
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
            ++i;
        if (i - start > MaxKeyBytes) return fail("a key name is too long");
        out.assign(s.substr(start, i - start));
        return true;
    }
    bool cmp(FilterClause::Cmp& out) {
        skipSpace();
        auto at = [&](std::string_view t) { return s.substr(i, t.size()) == t; };
        struct Tok {
            const char* text;
            FilterClause::Cmp cmp;
        };
        static constexpr Tok toks[] = {{"<=", FilterClause::Le}, {">=", FilterClause::Ge},
                                       {"!=", FilterClause::Ne}, {"<>", FilterClause::Ne},
                                       {"=", FilterClause::Eq},  {"<", FilterClause::Lt},
                                       {">", FilterClause::Gt}};
        for (const Tok& t : toks)
            if (at(t.text)) {
                i += std::string_view(t.text).size();
                out = t.cmp;
                return true;
            }
        return fail("a comparison was expected");
    }
    bool value(std::string& out) {
        skipSpace();
        out.clear();
        if (i < s.size() && s[i] == '\'') {
            ++i;
            for (;;) {
                if (i >= s.size()) return fail("a quoted value is not closed");
                if (s[i] == '\'') {
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        out.push_back('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    return true;
                }
                out.push_back(s[i++]);
            }
        }
        const std::size_t start = i;
        if (i < s.size() && s[i] == '-') ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == start || (i == start + 1 && s[start] == '-')) return fail("a value was expected");
        out.assign(s.substr(start, i - start));
        return true;
    }
    bool word(std::string_view w) {
        skipSpace();
        if (i + w.size() > s.size() || !equalNoCase(s.substr(i, w.size()), w)) return false;
        const std::size_t end = i + w.size();
        if (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_'))
            return false;
        i = end;
        return true;
    }
};

int compareValues(const std::string& a, const std::string& b) {
    auto na = parseInt(a, INT64_MIN, INT64_MAX), nb = parseInt(b, INT64_MIN, INT64_MAX);
    if (na && nb) return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

} // namespace

bool GameFilter::matches(const Fields& keys) const {
    for (const FilterClause& c : clauses) {
        const std::string* v = nullptr;
        for (const auto& [k, val] : keys)
            if (equalNoCase(k, c.key)) {
                v = &val;
                break;
            }
        if (!v) return false;
        const int r = compareValues(*v, c.value);
        bool ok = false;
        switch (c.cmp) {
        case FilterClause::Eq:
            ok = r == 0;
            break;
        case FilterClause::Ne:
            ok = r != 0;
            break;
        case FilterClause::Lt:
            ok = r < 0;
            break;
        case FilterClause::Le:
            ok = r <= 0;
            break;
        case FilterClause::Gt:
            ok = r > 0;
            break;
        case FilterClause::Ge:
            ok = r >= 0;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

bool parseFilter(std::string_view text, GameFilter& out, std::string* error) {
    out.clauses.clear();
    auto failWith = [&](const std::string& why) {
        if (error) *error = why;
        out.clauses.clear();
        return false;
    };
    if (text.size() > MaxFilterBytes) return failWith("the filter is too long");
    Parser p{text, 0, {}};
    p.skipSpace();
    if (p.i == text.size()) return true;
    for (;;) {
        if (out.clauses.size() == MaxFilterClauses) return failWith("the filter has too many clauses");
        FilterClause c;
        if (!p.key(c.key) || !p.cmp(c.cmp) || !p.value(c.value)) return failWith(p.error);
        out.clauses.push_back(std::move(c));
        p.skipSpace();
        if (p.i == text.size()) return true;
        if (!p.word("and")) return failWith("\"and\" or the end was expected");
    }
}

std::string buildFilter(const std::vector<std::pair<std::string, std::string>>& clauses) {
    std::string out;
    for (const auto& [name, value] : clauses) {
        if (!out.empty()) out += " and ";
        out += name;
        out += equalNoCase(name, "maxplayers") ? " <= '" : " = '";
        for (char c : value) {
            if (c == '\'') out.push_back('\'');
            out.push_back(c);
        }
        out += "'";
    }
    return out;
}

} // namespace online
