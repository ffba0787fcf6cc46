// Small helpers shared by the boardprobe tests: a temporary directory,
// whole-file reads and writes, and what the file operations print.
#ifndef BOARDPROBE_TEST_UTIL_H
#define BOARDPROBE_TEST_UTIL_H

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bptest {

// A fresh directory under TMPDIR, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // An empty TMPDIR counts as set, since only a null pointer selects /tmp.
        const char *pchTmp = getenv("TMPDIR");
        std::string strTemplate = std::string(pchTmp != nullptr ? pchTmp : "/tmp") + "/boardprobe.XXXXXX";
        // mkdtemp overwrites the six X characters in place, so it needs a writable, NUL-terminated
        // buffer rather than the string's c_str(); the finished name is then read back from that
        // buffer.
        std::vector<char> vTemplate(strTemplate.begin(), strTemplate.end());
        vTemplate.push_back('\0');
        if (mkdtemp(vTemplate.data()) == nullptr) {
            // A constructor cannot use the ASSERT macros, which return a value-less result, so the
            // failure is only recorded and the test body still runs.
            ADD_FAILURE() << "mkdtemp failed";
        }
        m_strPath = vTemplate.data();
    }
    ~TempDir() { Remove(m_strPath); }
    // A copy would hold the same path, and the first of the two destroyed would delete the
    // directory under the other.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &Path() const { return m_strPath; }
    std::string operator/(const std::string &strName) const { return m_strPath + "/" + strName; }

    // Names of the entries of the directory (without "." and "..").
    std::vector<std::string> List() const
    {
        // Names come in readdir's order, which is unspecified, so a caller that compares whole
        // lists has to sort them. A directory that cannot be opened gives the same empty list as
        // an empty one.
        std::vector<std::string> vNames;
        DIR *pDir = opendir(m_strPath.c_str());
        if (pDir == nullptr) {
            return vNames;
        }
        while (struct dirent *pEntry = readdir(pDir)) {
            std::string strName = pEntry->d_name;
            if (strName != "." && strName != "..") {
                vNames.push_back(strName);
            }
        }
        closedir(pDir);
        return vNames;
    }

private:
    static void Remove(const std::string &strPath)
    {
        // lstat does not follow symbolic links, so a link to a directory is unlinked itself and
        // the tree it points to is left alone.
        struct stat stEntry;
        if (lstat(strPath.c_str(), &stEntry) != 0) {
            return;
        }
        if (S_ISDIR(stEntry.st_mode)) {
            if (DIR *pDir = opendir(strPath.c_str())) {
                while (struct dirent *pEntry = readdir(pDir)) {
                    std::string strName = pEntry->d_name;
                    if (strName != "." && strName != "..") {
                        Remove(strPath + "/" + strName);
                    }
                }
                closedir(pDir);
            }
            // rmdir takes only an empty directory, hence the children go first, depth first.
            rmdir(strPath.c_str());
        } else {
            unlink(strPath.c_str());
        }
    }

    std::string m_strPath;
};

inline void WriteFile(const std::string &strPath, const std::string &strContent)
{
    std::ofstream stream(strPath, std::ios::binary | std::ios::trunc);
    stream << strContent;
    // ASSERT_TRUE needs a void function and leaves only this one; the calling test carries on
    // after a failure.
    ASSERT_TRUE(stream.good()) << strPath;
}

inline std::string ReadFile(const std::string &strPath)
{
    // A file that cannot be opened reads as an empty string; use Exists to tell it from an empty
    // file.
    std::ifstream stream(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string &strPath)
{
    struct stat stEntry;
    // A dangling symbolic link counts as existing, because lstat looks at the link itself.
    return lstat(strPath.c_str(), &stEntry) == 0;
}

// Runs fnCall with standard output captured; returns what it printed.
template <typename F>
std::string Captured(F fnCall)
{
    ::testing::internal::CaptureStdout();
    fnCall();
    // Text still in stdio's buffer has to reach the redirected descriptor before the capture is
    // read back.
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// Replaces every '@' of strText with strPath.
inline std::string WithPath(std::string strText, const std::string &strPath)
{
    for (size_t u32Pos = strText.find('@'); u32Pos != std::string::npos; u32Pos = strText.find('@', u32Pos)) {
        strText.replace(u32Pos, 1, strPath);
        // The search resumes after the inserted path, so an '@' inside strPath is not replaced
        // again and the loop ends. With "a@b" and "/x", the hit at 1 gives "a/xb" and the search
        // goes on from 3.
        u32Pos += strPath.size();
    }
    return strText;
}

// What a version rewrite prints, for the kept parts and the new line.
inline std::string Rewrite(const std::string &strPrefix, const std::string &strCode, const std::string &strSuffix)
{
    // The three lines show the kept prefix, the kept suffix and the joined result: "A", "7" and
    // "B" end in "version: A7B".
    return "QX_DEV_ModifyVersion 243 chTemp1: " + strPrefix + "\nQX_DEV_ModifyVersion 244 chTemp2: " + strSuffix +
           "\nQX_DEV_ModifyVersion 248 version: " + strPrefix + strCode + strSuffix + "\n";
}

} // namespace bptest

#endif // BOARDPROBE_TEST_UTIL_H
