// Every relative link of the project's markdown (the README, docs/, the
// folders' READMEs, CONTRIBUTING and the CHANGELOG) names a file or folder
// of the tree, and a link to a heading names one that the target has, as
// the renderers make anchors of headings. Links inside code (a fenced
// block, a code span) are not links and are left alone; links to other
// sites are not followed.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct paragraph {
    int line; // where it begins
    std::string text;
};

bool is_fence(const std::string& line) {
    const size_t at = line.find_first_not_of(' ');
    return at != std::string::npos && line.compare(at, 3, "```") == 0;
}

// The file's paragraphs outside fenced blocks, a heading or a table row
// each a paragraph of its own.
std::vector<paragraph> paragraphs_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<paragraph> out;
    std::string line;
    bool fenced = false, open = false;
    for (int n = 1; std::getline(in, line); ++n) {
        if (is_fence(line)) {
            fenced = !fenced;
            open = false;
            continue;
        }
        if (fenced || line.find_first_not_of(' ') == std::string::npos) {
            open = false;
            continue;
        }
        const bool alone = line[0] == '#' || line[0] == '|';
        if (open && !alone) {
            out.back().text += "\n" + line;
        } else {
            out.push_back({n, line});
        }
        open = !alone;
    }
    return out;
}

// The text without its code spans: a run of N backticks opens a span that
// the next run of exactly N closes; an unclosed run is plain text.
std::string without_code(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '`') {
            out += text[i++];
            continue;
        }
        const size_t run_end = text.find_first_not_of('`', i);
        const size_t run = (run_end == std::string::npos ? text.size() : run_end) - i;
        size_t close = run_end;
        while (close != std::string::npos) {
            close = text.find(std::string(run, '`'), close);
            if (close == std::string::npos)
                break;
            const size_t after = text.find_first_not_of('`', close);
            if ((after == std::string::npos ? text.size() : after) - close == run)
                break;
            close = after;
        }
        if (close == std::string::npos) {
            out.append(text, i, run);
            i += run;
        } else {
            i = close + run;
        }
    }
    return out;
}

// The anchor a heading gets: lower case, spaces as hyphens, punctuation
// and the backticks of code dropped (letters beyond ASCII kept).
std::string anchor_of(const std::string& heading) {
    std::string out;
    for (unsigned char c : heading) {
        if (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80)
            out += static_cast<char>(std::tolower(c));
        else if (c == ' ')
            out += '-';
    }
    return out;
}

std::string heading_text(const std::string& line) {
    const size_t at = line.find_first_not_of("# ");
    return at == std::string::npos ? "" : line.substr(at);
}

// Every anchor of a markdown file; a repeated heading's get -1, -2 ...
std::set<std::string> anchors_of(const fs::path& file) {
    std::set<std::string> out;
    std::map<std::string, int> seen;
    for (const paragraph& p : paragraphs_of(file)) {
        if (p.text[0] != '#')
            continue;
        std::string a = anchor_of(heading_text(p.text));
        const int n = seen[a]++;
        out.insert(n == 0 ? a : a + "-" + std::to_string(n));
    }
    return out;
}

// The project's markdown files, outside build trees and hidden folders.
std::vector<fs::path> markdown_files(const fs::path& root) {
    std::vector<fs::path> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.' ||
                                   name == "__pycache__" || name == "corpus")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".md")
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct link {
    int line;
    std::string target;
};

std::vector<link> links_of(const fs::path& file) {
    static const std::regex pattern(R"(\]\(([^()\s]+)(\s+"[^"]*")?\))");
    std::vector<link> out;
    for (const paragraph& p : paragraphs_of(file)) {
        const std::string text = without_code(p.text);
        for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m) {
            const int line =
                p.line +
                static_cast<int>(std::count(text.begin(), text.begin() + m->position(0), '\n'));
            out.push_back({line, (*m)[1].str()});
        }
    }
    return out;
}

// What is wrong with a link from `file`; empty when it resolves.
std::string broken(const fs::path& file, const std::string& target) {
    if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
        return "";
    const size_t hash = target.find('#');
    const std::string path = target.substr(0, hash);
    const fs::path to = path.empty() ? file : file.parent_path() / path;
    if (!fs::exists(to))
        return "no such file or folder";
    if (hash == std::string::npos)
        return "";
    if (to.extension() != ".md")
        return "an anchor into a file that is not markdown";
    const std::string anchor = target.substr(hash + 1);
    return anchors_of(to).count(anchor) ? "" : "no heading makes #" + anchor;
}

TEST(DocLinks, AnchorsAreMadeAsRenderersMakeThem) {
    const struct {
        const char* heading;
        const char* anchor;
    } cases[] = {
        {"Quick start", "quick-start"},
        {"`zeltime boot`, end to end", "zeltime-boot-end-to-end"},
        {"When a client dies or stops inside the interrupt lock",
         "when-a-client-dies-or-stops-inside-the-interrupt-lock"},
        {"1.0.0 (2026-12-23)", "100-2026-12-23"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anchor_of(c.heading), c.anchor) << c.heading;
}

TEST(DocLinks, CodeSpansAreNotLinks) {
    EXPECT_EQ(without_code("see `[a](b)` and ``x `[c](d)` y`` [e](f)"), "see  and  [e](f)");
    EXPECT_EQ(without_code("an unclosed ` stays [g](h)"), "an unclosed ` stays [g](h)");
}

TEST(DocLinks, EveryRelativeLinkResolves) {
    const fs::path root = ZEL_SOURCE_DIR;
    const std::vector<fs::path> files = markdown_files(root);
    size_t checked = 0;
    for (const fs::path& file : files) {
        for (const link& l : links_of(file)) {
            ++checked;
            const std::string why = broken(file, l.target);
            EXPECT_EQ(why, "") << fs::relative(file, root).string() << ":" << l.line << ": ("
                               << l.target << ")";
        }
    }
    // The README alone links to every guide: finding none means the
    // reading above went wrong, not that all is well.
    EXPECT_GE(checked, 20u) << "links found in " << files.size() << " markdown files";
}

} // namespace
