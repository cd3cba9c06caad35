// The include graph of our own code, quoted and angle-bracket includes alike:
// no include runs from a layer to a higher one, and no folder's files include
// each other in a circle, at any depth. The build refuses the first (each layer
// sees only the folders below it, see cmake/Layers.cmake); this test also sees
// folders inside one layer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>


namespace fs = std::filesystem;

namespace
{
// Each layer's folder and the folders its files may include, bottom up.
const std::map<std::string, std::set<std::string>>& layerSees()
{
    static const std::map<std::string, std::set<std::string>> sees {
        { "dsp", { "dsp" } },
        { "platform", { "platform" } },
        { "presets", { "dsp", "platform", "presets" } },
        { "processor", { "dsp", "platform", "presets", "processor" } },
        { "ui", { "dsp", "platform", "presets", "processor", "ui" } },
        { "editor", { "dsp", "platform", "presets", "processor", "ui", "editor" } },
    };
    return sees;
}

// One include between two of our files, paths from the source root.
using Include = std::pair<std::string, std::string>;

std::string topFolder (const std::string& path) { return path.substr (0, path.find ('/')); }

// The name an #include line gives, in quotes or in angle brackets.
struct IncludedName
{
    std::string name; // empty: no include
    bool quoted = false;
};

IncludedName includedName (const std::string& line)
{
    const auto hash = line.find_first_not_of (" \t");
    if (hash == std::string::npos || line[hash] != '#')
        return {};
    const auto word = line.find_first_not_of (" \t", hash + 1);
    if (word == std::string::npos || line.compare (word, 7, "include") != 0)
        return {};
    const auto open = line.find_first_not_of (" \t", word + 7);
    if (open == std::string::npos || (line[open] != '"' && line[open] != '<'))
        return {};
    const auto close = line.find (line[open] == '"' ? '"' : '>', open + 1);
    if (close == std::string::npos)
        return {};
    return { line.substr (open + 1, close - open - 1), line[open] == '"' };
}

// Every include from a file of a layer folder to another file of one, found as
// the compiler finds it: a quoted name next to the including file first, then
// from the root; a name in angle brackets from the root only.
std::vector<Include> readIncludes (const fs::path& root)
{
    std::vector<Include> includes;
    for (const auto& [layer, sees] : layerSees())
    {
        if (! fs::is_directory (root / layer))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator (root / layer))
        {
            const auto extension = entry.path().extension();
            if (! entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            std::ifstream file (entry.path());
            for (std::string line; std::getline (file, line);)
            {
                const auto [name, quoted] = includedName (line);
                if (name.empty())
                    continue;
                std::vector<fs::path> candidates { root / name };
                if (quoted)
                    candidates.insert (candidates.begin(), entry.path().parent_path() / name);
                for (const auto& candidate : candidates)
                {
                    const auto target = candidate.lexically_normal().lexically_relative (root).generic_string();
                    if (fs::is_regular_file (candidate) && layerSees().count (topFolder (target)) != 0)
                    {
                        includes.emplace_back (entry.path().lexically_relative (root).generic_string(), target);
                        break;
                    }
                }
            }
        }
    }
    return includes;
}

// The includes allowed against the rules for now (cmake/LayeringExceptions.txt).
std::set<Include> readExceptions (const fs::path& file)
{
    std::set<Include> exceptions;
    std::ifstream in (file);
    for (std::string line; std::getline (in, line);)
    {
        std::istringstream words (line);
        Include pair;
        if (! line.empty() && line[0] != '#' && words >> pair.first >> pair.second)
            exceptions.insert (pair);
    }
    return exceptions;
}

std::vector<std::string> folderParts (const std::string& file)
{
    std::vector<std::string> parts;
    std::istringstream in (fs::path (file).parent_path().generic_string());
    for (std::string part; std::getline (in, part, '/');)
        parts.push_back (part);
    return parts;
}

// The include between two folders, as an edge between the two sibling
// folders that hold them: from a/b/c/X.h to a/d/Y.h is a/b -> a/d; the files
// directly in a folder are its node "a/.".
std::pair<std::string, std::string> siblingEdge (const Include& include)
{
    const auto from = folderParts (include.first), to = folderParts (include.second);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    const auto node = [common] (const std::vector<std::string>& parts) {
        std::string path;
        for (size_t i = 0; i < common; ++i)
            path += parts[i] + "/";
        return path + (parts.size() > common ? parts[common] : std::string ("."));
    };
    return { node (from), node (to) };
}

// A circle in the graph as "a -> b -> a", or empty.
std::string findCircle (const std::map<std::string, std::set<std::string>>& graph)
{
    std::map<std::string, int> state; // 1 on the path, 2 done
    std::vector<std::string> path;
    std::string circle;
    std::function<bool (const std::string&)> visit = [&] (const std::string& node) {
        state[node] = 1;
        path.push_back (node);
        if (const auto edges = graph.find (node); edges != graph.end())
            for (const auto& next : edges->second)
            {
                if (state[next] == 1)
                {
                    for (auto it = std::find (path.begin(), path.end(), next); it != path.end(); ++it)
                        circle += *it + " -> ";
                    circle += next;
                    return true;
                }
                if (state[next] == 0 && visit (next))
                    return true;
            }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    for (const auto& [node, edges] : graph)
        if (state[node] == 0 && visit (node))
            break;
    return circle;
}

// What the rules find wrong in a tree: upward includes, a circle, and
// exceptions that no longer stand for an include the rules would refuse.
std::vector<std::string> layeringFaults (const fs::path& root, const std::set<Include>& exceptions)
{
    std::vector<std::string> faults;
    std::map<std::string, std::set<std::string>> graph;
    std::set<Include> used;
    for (const auto& include : readIncludes (root))
    {
        if (exceptions.count (include) != 0)
        {
            used.insert (include);
            continue;
        }
        if (layerSees().at (topFolder (include.first)).count (topFolder (include.second)) == 0)
            faults.push_back ("upward: " + include.first + " includes " + include.second);
        const auto [from, to] = siblingEdge (include);
        if (from != to)
            graph[from].insert (to);
    }
    if (const auto circle = findCircle (graph); ! circle.empty())
        faults.push_back ("circle: " + circle);
    for (const auto& exception : exceptions)
        if (used.count (exception) == 0)
            faults.push_back ("exception no longer needed: " + exception.first + " " + exception.second);
    return faults;
}

std::string joined (const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}
} // namespace

TEST (LayeringTest, OurSourcesKeepTheLayerOrderWithoutCircles)
{
    const fs::path root { COBALT_SOURCE_DIR };
    ASSERT_GT (readIncludes (root).size(), 500u) << "the source tree was not found at " << root;
    const auto faults = layeringFaults (root, readExceptions (root / "cmake" / "LayeringExceptions.txt"));
    EXPECT_TRUE (faults.empty()) << joined (faults);
}

// The checks themselves, on small trees: each row plants includes and names
// the fault they must report (empty: none).
TEST (LayeringTest, FindsPlantedFaults)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files; // path, text
        std::set<Include> exceptions;
        std::string fault;
    };
    const std::vector<Row> rows {
        { "include downwards", { { "ui/V.h", "#include \"dsp/maths/M.h\"" }, { "dsp/maths/M.h", "" } }, {}, "" },
        { "include upwards", { { "dsp/maths/M.h", "  #  include \"ui/V.h\"" }, { "ui/V.h", "" } }, {}, "upward: dsp/maths/M.h includes ui/V.h" },
        { "include upwards in angle brackets",
          { { "dsp/blocks/G.cpp", "#include <processor/S.h>" }, { "processor/S.h", "" } },
          {},
          "upward: dsp/blocks/G.cpp includes processor/S.h" },
        { "include upwards by a relative name",
          { { "dsp/blocks/G.cpp", "#include \"../../editor/shell/C.h\"" }, { "editor/shell/C.h", "" } },
          {},
          "upward: dsp/blocks/G.cpp includes editor/shell/C.h" },
        { "a name in angle brackets is not looked for next to the file",
          { { "dsp/K.h", "#include <ui/V.h>\n#include \"ui/W.h\"" }, { "dsp/ui/V.h", "" }, { "dsp/ui/W.h", "" }, { "ui/V.h", "" }, { "ui/W.h", "" } },
          {},
          "upward: dsp/K.h includes ui/V.h" },
        { "sibling folders in a circle",
          { { "dsp/blocks/B.h", "#include \"dsp/modulators/L.h\"" }, { "dsp/modulators/L.h", "#include \"../blocks/C.h\"" }, { "dsp/blocks/C.h", "" } },
          {},
          "circle: dsp/blocks -> dsp/modulators -> dsp/blocks" },
        { "a folder's own files and a subfolder in a circle",
          { { "dsp/K.h", "#include \"maths/M.h\"" }, { "dsp/maths/M.h", "#include \"dsp/K.h\"" } },
          {},
          "circle: dsp/. -> dsp/maths -> dsp/." },
        { "an exception allows its include only",
          { { "ui/V.h", "#include \"editor/E.h\"\n#include \"editor/F.h\"" }, { "editor/E.h", "" }, { "editor/F.h", "" } },
          { { "ui/V.h", "editor/E.h" } },
          "upward: ui/V.h includes editor/F.h" },
        { "a stale exception", { { "ui/V.h", "" } }, { { "ui/V.h", "editor/E.h" } }, "exception no longer needed: ui/V.h editor/E.h" },
    };
    // A folder of this run's own below its own HOME: runs side by side must not share one.
    const char* home = std::getenv ("HOME");
    ASSERT_NE (home, nullptr);
    std::string pattern = (fs::path (home) / "layering-test-XXXXXX").string();
    ASSERT_NE (mkdtemp (pattern.data()), nullptr);
    const fs::path root (pattern);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        fs::remove_all (root);
        for (const auto& [path, text] : row.files)
        {
            fs::create_directories ((root / path).parent_path());
            std::ofstream (root / path) << text << "\n";
        }
        const auto faults = layeringFaults (root, row.exceptions);
        EXPECT_EQ (joined (faults), row.fault.empty() ? std::string {} : row.fault + "\n");
        fs::remove_all (root);
    }
}

// Colours live by name in the palette (ui/lookandfeel/LayoutMetrics.h): no file of the user
// interface writes a colour as a number of its own (an opaque ARGB word, or any word handed to
// a colour), so a colour changed for legibility changes everywhere it is used.
TEST (LayeringTest, ColoursLiveByNameInThePalette)
{
    const fs::path root { COBALT_SOURCE_DIR };
    const std::regex opaqueWord ("0[xX][fF]{2}[0-9a-fA-F]{6}\\b"), colourOfWord ("Colour\\s*\\(\\s*(\\(juce::uint32\\)\\s*)?0[xX]");
    std::vector<std::string> found;
    int files = 0;
    for (const auto* folder : { "ui", "editor" })
        for (const auto& entry : fs::recursive_directory_iterator (root / folder))
        {
            const auto extension = entry.path().extension();
            const auto path = entry.path().lexically_relative (root).generic_string();
            if (! entry.is_regular_file() || (extension != ".h" && extension != ".cpp") || path == "ui/lookandfeel/LayoutMetrics.h")
                continue;
            ++files;
            std::ifstream file (entry.path());
            int number = 0;
            for (std::string line; std::getline (file, line);)
            {
                ++number;
                if (std::regex_search (line, opaqueWord) || std::regex_search (line, colourOfWord))
                    found.push_back (path + ":" + std::to_string (number) + ": " + line);
            }
        }
    ASSERT_GT (files, 100) << "the source tree was not found at " << root;
    EXPECT_TRUE (found.empty()) << joined (found);
}
