#include "engine/scene/trigger_test_expression.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "platform/os/trace.h"

#include <string>
#include <string_view>
#include <utility>

namespace engine {

void TriggerTestExpression::push(std::unique_ptr<TriggerTest> term, std::uint8_t flags) {
    terms_.push_back(std::move(term));
    flags_.push_back(flags);
}

int TriggerTestExpression::evaluate(CollisionObject* object, TriggerObject* trigger) {
    // group: whether every term of the current "and" group so far passed.
    bool group = true;
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        if (i > 0 && (flags_[i] & TermOr)) {
            if (group) return 1;
            group = true;
        }
        if (!group) continue; // the rest of a failed group need not be asked
        bool value = !terms_[i] || terms_[i]->evaluate(object, trigger) != 0;
        if (flags_[i] & TermNegate) value = !value;
        group = value;
    }
    return group ? 1 : 0;
}

namespace {

// Keys naming keys and parentheses within parentheses, together, go no deeper: a deeper
// test is refused rather than followed down the stack.
constexpr std::size_t MaxDepth = 64;

bool isOperator(char c) {
    return c == '&' || c == '|' || c == '!' || c == '(' || c == ')';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

class TestParser {
public:
    TestParser(ParamFile* file, const TriggerTestMaker& maker) : file_(file), maker_(maker) {}

    // A plain name or an expression text; failed_ tells a refusal apart from "nothing".
    std::unique_ptr<TriggerTest> parse(std::string_view text) {
        text = trim(text);
        for (char c : text)
            if (isOperator(c) || c == ' ') return expression(text);
        return resolveName(text);
    }

    bool failed() const { return failed_; }

private:
    std::unique_ptr<TriggerTest> refuse(const char* reason, std::string_view text) {
        if (!failed_)
            platform::trace(platform::TraceLevel::Warning, "Triggers", "test \"%.*s\" refused: %s",
                            static_cast<int>(text.size()), text.data(), reason);
        failed_ = true;
        return nullptr;
    }

    std::unique_ptr<TriggerTest> resolveName(std::string_view name) {
        if (name.empty()) return refuse("empty name", name);
        for (const std::string& seen : chain_)
            if (equalsNoCase(seen, name)) return refuse("keys name each other in a circle", name);
        std::string value(ParamFile::MaxLine + 1, '\0');
        const std::string key(name);
        if (!file_ || !file_->getString(key, value.data(), static_cast<int>(value.size()))) return nullptr;
        value.resize(std::char_traits<char>::length(value.c_str()));
        if (chain_.size() + depth_ >= MaxDepth)
            return refuse("keys and parentheses nest more than 64 deep", name);
        chain_.push_back(key);
        std::unique_ptr<TriggerTest> test;
        const std::string_view text = trim(value);
        bool hasOperator = false;
        for (char c : text)
            hasOperator = hasOperator || isOperator(c);
        if (hasOperator) {
            test = expression(text);
        } else if ((test = maker_ ? maker_(std::string(text).c_str()) : nullptr)) {
            test->readParameters(key.c_str(), file_);
        } else {
            test = resolveName(text);
        }
        chain_.pop_back();
        return test;
    }

    // expression := group ('|' group)*, group := unary ('&' unary)*, unary := '!'* operand.
    std::unique_ptr<TriggerTest> expression(std::string_view text) {
        auto result = std::make_unique<TriggerTestExpression>();
        const std::string_view whole = text;
        bool resolved = false;
        std::uint8_t join = 0;
        while (true) {
            text = trim(text);
            std::uint8_t flags = join;
            while (!text.empty() && text.front() == '!') {
                flags ^= TriggerTestExpression::TermNegate;
                text = trim(text.substr(1));
            }
            std::unique_ptr<TriggerTest> term;
            if (!text.empty() && text.front() == '(') {
                std::size_t depth = 0, end = 0;
                for (; end < text.size(); ++end) {
                    if (text[end] == '(') ++depth;
                    if (text[end] == ')' && --depth == 0) break;
                }
                if (end == text.size()) return refuse("unclosed parenthesis", whole);
                const std::string_view inner = trim(text.substr(1, end - 1));
                if (inner.empty()) return refuse("empty parentheses", whole);
                if (chain_.size() + depth_ >= MaxDepth)
                    return refuse("keys and parentheses nest more than 64 deep", whole);
                ++depth_;
                term = parse(inner);
                --depth_;
                text = text.substr(end + 1);
            } else {
                std::size_t end = 0;
                while (end < text.size() && !isOperator(text[end]))
                    ++end;
                const std::string_view name = trim(text.substr(0, end));
                if (name.empty()) return refuse("an operator without an operand", whole);
                term = resolveName(name);
                text = text.substr(end);
            }
            if (failed_) return nullptr;
            resolved = resolved || term != nullptr;
            result->push(std::move(term), flags);
            text = trim(text);
            if (text.empty()) break;
            if (text.front() == '&') {
                join = TriggerTestExpression::TermAnd;
            } else if (text.front() == '|') {
                join = TriggerTestExpression::TermOr;
            } else {
                return refuse("two operands without an operator between them", whole);
            }
            text = text.substr(1);
            if (trim(text).empty()) return refuse("an operator without an operand", whole);
        }
        if (!resolved) return nullptr;
        return result;
    }

    ParamFile* file_;
    const TriggerTestMaker& maker_;
    std::vector<std::string> chain_;
    std::size_t depth_ = 0; // parentheses open around the text being read
    bool failed_ = false;
};

} // namespace

std::unique_ptr<TriggerTest> parseTriggerTest(const char* name, ParamFile* file,
                                              const TriggerTestMaker& maker) {
    if (!name) return nullptr;
    TestParser parser(file, maker);
    std::unique_ptr<TriggerTest> test = parser.parse(name);
    return parser.failed() ? nullptr : std::move(test);
}

} // namespace engine
