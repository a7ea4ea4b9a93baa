#include "tools/content_build/format_index.h"

#include "tools/content_build/content_build.h"

#include <algorithm>
#include <map>

namespace content {
namespace {

std::string trimmed(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    return std::string(s.substr(a, s.find_last_not_of(" \t\r") - a + 1));
}

std::vector<std::string> cells(std::string_view row) {
    std::vector<std::string> out;
    std::size_t at = 1;
    while (at < row.size()) {
        const std::size_t bar = row.find('|', at);
        if (bar == std::string_view::npos) break;
        out.push_back(trimmed(row.substr(at, bar - at)));
        at = bar + 1;
    }
    return out;
}

// Every file the archives make, with the bundles and archives themselves.
std::vector<ContentFile> everyFile(const std::vector<ContentArchive>& content) {
    std::vector<ContentFile> out;
    for (const ContentArchive& a : content) {
        out.push_back({a.name, {}, {"pak"}});
        for (const ContentFile& f : a.loose)
            out.push_back(f);
        for (const ContentBundle& b : a.bundles) {
            std::vector<std::uint8_t> image;
            bundleImage(b, image, nullptr);
            out.push_back({b.name, std::move(image), {"bundle"}});
            for (const ContentFile& f : b.files)
                out.push_back(f);
        }
    }
    return out;
}

std::string written(int n) {
    return n == 0 ? "no" : n == 1 ? "yes, 1 file" : "yes, " + std::to_string(n) + " files";
}

} // namespace

bool readFormatIndex(std::string_view text, std::vector<FormatPage>& pages, std::string* error) {
    pages.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = trimmed(text.substr(start, end - start));
        start = end + 1;
        // A row: | [page.md](page.md) | files | reader | writer | fuzz targets |
        if (line.rfind("| [", 0) != 0) continue;
        const std::vector<std::string> c = cells(line);
        const std::size_t close = c.empty() ? std::string::npos : c[0].find(".md]");
        if (c.size() < 5 || close == std::string::npos) continue;
        FormatPage p;
        p.page = c[0].substr(1, close - 1);
        p.files = c[1];
        const std::size_t fuzz = c[4].find("fuzz_");
        if (fuzz != std::string::npos) {
            const std::size_t stop = c[4].find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_", fuzz);
            p.fuzzTarget =
                c[4].substr(fuzz + 5, stop == std::string::npos ? std::string::npos : stop - fuzz - 5);
        }
        pages.push_back(std::move(p));
    }
    if (pages.empty()) {
        if (error) *error = "the index holds no table of formats";
        return false;
    }
    return true;
}

std::string formatsTable(const std::vector<FormatPage>& pages, const std::vector<ContentArchive>& content) {
    std::map<std::string, int> counts;
    for (const ContentFile& f : everyFile(content))
        for (const std::string& format : f.formats)
            ++counts[format];
    std::string out = "| Format | Files | Our content writes |\n|---|---|---|\n";
    for (const FormatPage& p : pages) {
        const auto it = counts.find(p.page);
        const int n = it == counts.end() ? 0 : it->second;
        out += "| [" + p.page + ".md](docs/formats/" + p.page + ".md) | " + p.files + " | " + written(n) +
               " |\n";
        if (it != counts.end()) counts.erase(it);
    }
    for (const auto& [format, n] : counts)
        out += "| " + format + " (no page in the index) | | " + written(n) + " |\n";
    return out;
}

namespace {

// The fuzz target of each page that has one.
std::map<std::string, std::string> fuzzTargets(const std::vector<FormatPage>& pages) {
    std::map<std::string, std::string> targets;
    for (const FormatPage& p : pages)
        if (!p.fuzzTarget.empty()) targets[p.page] = p.fuzzTarget;
    return targets;
}

// A seed's name in the corpus: the target's folder, then the file's name with "_" for "\".
std::string seedName(const std::string& target, std::string file) {
    std::replace(file.begin(), file.end(), '\\', '_');
    return target + "/content_" + file;
}

} // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
fuzzSeeds(const std::vector<FormatPage>& pages, const std::vector<ContentArchive>& content,
          std::size_t maxBytes) {
    std::map<std::string, std::string> targets = fuzzTargets(pages);
    std::map<std::string, std::vector<ContentFile>> byPage;
    for (ContentFile& f : everyFile(content))
        if (!f.formats.empty() && !f.bytes.empty() && f.bytes.size() <= maxBytes &&
            targets.count(f.formats[0]))
            byPage[f.formats[0]].push_back(std::move(f));
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    for (auto& [page, files] : byPage) {
        std::stable_sort(files.begin(), files.end(), [](const ContentFile& a, const ContentFile& b) {
            return a.bytes.size() < b.bytes.size();
        });
        for (std::size_t i = 0; i < files.size(); i += std::max<std::size_t>(1, files.size() - 1))
            out.emplace_back(seedName(targets[page], files[i].name), files[i].bytes);
    }
    return out;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
realisticFuzzSeeds(const std::vector<FormatPage>& pages, const std::vector<ContentArchive>& content,
                   std::size_t maxBytes) {
    std::map<std::string, std::string> targets = fuzzTargets(pages);
    std::map<std::string, ContentFile> smallest; // by target
    for (ContentFile& f : everyFile(content)) {
        if (f.formats.empty() || f.bytes.size() <= maxBytes || !targets.count(f.formats[0])) continue;
        const std::string& target = targets[f.formats[0]];
        const auto kept = smallest.find(target);
        if (kept == smallest.end() || f.bytes.size() < kept->second.bytes.size())
            smallest[target] = std::move(f);
    }
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    for (auto& [target, file] : smallest)
        out.emplace_back(seedName(target, file.name), std::move(file.bytes));
    return out;
}

} // namespace content
