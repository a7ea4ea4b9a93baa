#include "game/shell/catalogues/qv_credits_file.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

bool readable(const std::string& text) {
    return text.size() <= QvCreditsFile::LineCapacity && std::none_of(text.begin(), text.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20;
           });
}

bool marked(const std::string& text) {
    return text.rfind(QvCreditsFile::HeadingMark, 0) == 0;
}

} // namespace

std::string QvCreditsFile::text() const {
    std::string out;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (s > 0) out += '\n';
        out += HeadingMark + sections[s].heading + '\n';
        for (const std::string& person : sections[s].people)
            out += person + '\n';
    }
    std::replace(out.begin(), out.end(), '~', '"');
    return out;
}

bool readCredits(engine::ParamFile& file, QvCreditsFile& out, std::string* error) {
    out.sections.clear();
    std::vector<QvCreditsSection> sections;
    std::size_t lines = 0;
    const int count = file.sectionCount();
    for (int s = 0; s < count; ++s) {
        QvCreditsSection section;
        char name[256] = {};
        file.sectionName(s, name, int(sizeof(name)));
        section.heading = name;
        if (!readable(section.heading))
            return fail(error,
                        "the heading \"" + section.heading.substr(0, 40) + "\" is over-long or unreadable");
        const int keys = file.keyCount(s);
        for (int k = 0; k < keys; ++k) {
            std::string key, value;
            if (!file.keyAt(s, k, key, value) || !engine::equalsNoCase(key, "person")) continue;
            if (!readable(value))
                return fail(error, "a line under \"" + section.heading + "\" is over-long or unreadable");
            if (marked(value))
                return fail(error, "a line under \"" + section.heading + "\" begins as a heading does");
            section.people.push_back(value);
        }
        lines += 2 + section.people.size();
        if (lines > QvCreditsFile::MaxLines)
            return fail(error, "more than " + std::to_string(QvCreditsFile::MaxLines) + " lines");
        sections.push_back(std::move(section));
    }
    out.sections = std::move(sections);
    return true;
}

bool writeCredits(const QvCreditsFile& credits, std::string& out, std::string* error) {
    out.clear();
    std::size_t lines = 0;
    auto writable = [](const std::string& text) {
        return !text.empty() && readable(text) && text.find('"') == std::string::npos &&
               text.find(';') == std::string::npos && text.front() != ' ' && text.back() != ' ';
    };
    for (const QvCreditsSection& section : credits.sections) {
        if (!writable(section.heading) || section.heading.find_first_of("[]") != std::string::npos ||
            std::isdigit(static_cast<unsigned char>(section.heading.back())))
            return fail(error, "the heading \"" + section.heading + "\" cannot be written");
        for (const QvCreditsSection& other : credits.sections) {
            if (&other == &section) break;
            if (engine::equalsNoCase(other.heading, section.heading))
                return fail(error, "two headings are \"" + section.heading + "\"");
        }
        for (const std::string& person : section.people)
            if (!writable(person) || marked(person))
                return fail(error, "a line under \"" + section.heading + "\" cannot be written");
        lines += 2 + section.people.size();
    }
    if (lines > QvCreditsFile::MaxLines)
        return fail(error, "more than " + std::to_string(QvCreditsFile::MaxLines) + " lines");
    for (const QvCreditsSection& section : credits.sections) {
        if (!out.empty()) out += '\n';
        out += "[" + section.heading + "]\n";
        for (const std::string& person : section.people)
            out += "person = \"" + person + "\"\n";
    }
    return true;
}

} // namespace game
