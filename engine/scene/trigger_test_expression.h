// Conditions of triggers and actions written in the toy file: a key names a registered
// test type, another key, or an expression of keys with "!", "&", "|" and parentheses.
#pragma once

#include "engine/scene/trigger_action.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class ParamFile;

// Terms joined by "and" into groups, the groups joined by "or", so "a & b | c" is
// (a and b) or c. A term that named nothing counts as passed, as a missing test does.
class TriggerTestExpression : public TriggerTest {
public:
    enum : std::uint8_t {
        TermNegate = 0x1,
        // The term starts a new group.
        TermOr = 0x2,
        TermAnd = 0x4,
    };

    int readParameters(const char* /*name*/, ParamFile* /*file*/) override { return 1; }
    int evaluate(CollisionObject* object, TriggerObject* trigger) override;

    // term may be null (a term that resolved to no test).
    void push(std::unique_ptr<TriggerTest> term, std::uint8_t flags);
    int termCount() const { return static_cast<int>(terms_.size()); }
    std::uint8_t termFlags(int i) const { return flags_[static_cast<std::size_t>(i)]; }
    TriggerTest* term(int i) const { return terms_[static_cast<std::size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<TriggerTest>> terms_;
    std::vector<std::uint8_t> flags_;
};

// Creates the registered test type of that name (compared without case), or null.
using TriggerTestMaker = std::function<std::unique_ptr<TriggerTest>(const char* typeName)>;

// The test that name stands for in the selected section of file (see
// ToyManager::parseTestExpression); null, traced where the text is at fault, when nothing
// resolves, the expression is malformed or keys name each other in a circle.
std::unique_ptr<TriggerTest> parseTriggerTest(const char* name, ParamFile* file,
                                              const TriggerTestMaker& maker);

} // namespace engine
