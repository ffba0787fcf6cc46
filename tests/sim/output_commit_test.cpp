// isptune-sim's outputs when a rename into place fails: the outputs renamed
// before it are in place and the message names them, the others keep what
// they held, and no temporary file is left behind. A target that turns into
// a folder between the check and the commit makes its rename fail.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "output_file.h"

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

std::set<std::string> entries(const std::string &folder)
{
    std::set<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    closedir(dir);
    return names;
}

bool is_folder(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(OutputsCommit, AFailedRenameSaysWhichOutputsAreAlreadyInPlace)
{
    struct Case {
        const char *what;
        int blocked;  // index of the output whose target becomes a folder
        const char *message;
    } const cases[] = {
        {"the first rename fails", 0, "cannot write a.json: Is a directory"},
        {"the second rename fails", 1, "cannot write b.svg: Is a directory; already in place: a.json"},
        {"the third rename fails", 2, "cannot write c.html: Is a directory; already in place: a.json, b.svg"},
    };
    const char *const names[] = {"a.json", "b.svg", "c.html"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char pattern[] = "/tmp/outputs-commit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string folder = pattern;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        for (const char *name : names)
            write_file(name, std::string("old ") + name);

        std::string error;
        {
            sim::Outputs outputs;
            for (const char *name : names)
                outputs.put(outputs.add(name), std::string("new ") + name);
            ASSERT_TRUE(outputs.prepare(error)) << error;
            const std::string blocked = names[c.blocked];
            ASSERT_EQ(unlink(blocked.c_str()), 0);
            ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
            EXPECT_FALSE(outputs.commit(error));
        }
        EXPECT_EQ(error, c.message);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i]);
            if (i < c.blocked)
                EXPECT_EQ(read_file(names[i]), std::string("new ") + names[i]);
            else if (i > c.blocked)
                EXPECT_EQ(read_file(names[i]), std::string("old ") + names[i]);
            else
                EXPECT_TRUE(is_folder(names[i]));
        }
        EXPECT_EQ(entries(folder), (std::set<std::string>{"a.json", "b.svg", "c.html"})) << "temporaries left";
        rmdir(names[c.blocked]);
        for (const char *name : names)
            unlink(name);
        ASSERT_EQ(chdir("/"), 0);
        EXPECT_EQ(rmdir(folder.c_str()), 0);
    }
}

}  // namespace
