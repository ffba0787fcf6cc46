// libFuzzer target: arbitrary flag and version files through the file
// operations, as boardprobe runs them, twice.
//
// Input: byte 0 picks the variant code, bytes 1 and 2 (little endian) the
// length of the flag file; the flag file follows, the version file is the
// rest. Besides memory faults (AddressSanitizer), the target aborts when a
// run changes more than it may: the flag file only by flipping digits or by
// appending the code's own line, the version file only in its line 2, and a
// second run changes nothing at all.
#include "DeviceCommon.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

const char *const kapchCodes[] = {"NotSupport", "B1T0A1M0C0P1", "B2T0A1M0C0P1", "B1", "LENSFLIP"};

std::string gs_strDir;
std::string gs_strFlags;
std::string gs_strVersion;

void WriteAll(const std::string &strPath, const std::string &strContent)
{
    std::ofstream stream(strPath, std::ios::binary | std::ios::trunc);
    stream << strContent;
}

std::string ReadAll(const std::string &strPath)
{
    std::ifstream stream(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void Check(bool bOk, const char *pchWhat)
{
    if (!bOk) {
        fprintf(stderr, "fuzz_files: %s\n", pchWhat);
        abort();
    }
}

void RunOnce(const char *pchCode)
{
    (void)QX_DEV_ClearFlagIn(gs_strFlags.c_str(), pchCode);
    (void)QX_DEV_WriteFlagToFileIn(gs_strFlags.c_str(), pchCode, 1);
    (void)QX_DEV_ModifyVersionIn(gs_strVersion.c_str(), pchCode);
    (void)QX_DEV_ReadFlagIn(gs_strFlags.c_str(), gs_strVersion.c_str());
}

bool IsDigit01(char chByte)
{
    return chByte == '0' || chByte == '1';
}

void CheckFlags(const std::string &strOld, const std::string &strNew, const std::string &strCode)
{
    Check(strNew.size() >= strOld.size(), "flag file shrank");
    for (size_t i = 0; i < strOld.size(); i++) {
        Check(strOld[i] == strNew[i] || (IsDigit01(strOld[i]) && IsDigit01(strNew[i])),
              "flag file changed beyond a digit");
    }
    if (strNew.size() > strOld.size()) {
        const std::string strLf = (!strOld.empty() && strOld.back() != '\n') ? "\n" : "";
        Check(strNew.substr(strOld.size()) == strLf + strCode + "=1\n", "flag file got a wrong line appended");
    }
}

// Line 1 and everything after line 2 of strFile; false without a line 2 end.
void SplitVersion(const std::string &strFile, std::string &strLine1, std::string &strTail)
{
    size_t u32End1 = strFile.find('\n');
    strLine1 = strFile.substr(0, u32End1 == std::string::npos ? strFile.size() : u32End1 + 1);
    size_t u32End2 = (u32End1 == std::string::npos) ? std::string::npos : strFile.find('\n', u32End1 + 1);
    strTail = (u32End2 == std::string::npos) ? "" : strFile.substr(u32End2 + 1);
}

void CheckVersion(const std::string &strOld, const std::string &strNew, const std::string &strCode)
{
    if (strOld == strNew) {
        return;
    }
    std::string strOldLine1, strOldTail, strNewLine1, strNewTail;
    SplitVersion(strOld, strOldLine1, strOldTail);
    SplitVersion(strNew, strNewLine1, strNewTail);
    Check(strOldLine1 == strNewLine1, "version file line 1 changed");
    Check(strOldTail == strNewTail, "version file changed after line 2");
    const std::string strLine2 =
        strNew.substr(strNewLine1.size(), strNew.size() - strNewLine1.size() - strNewTail.size());
    Check(strLine2.find(strCode + "_W_") != std::string::npos, "new version line lacks the code");
    Check(strLine2.size() <= 255, "new version line outgrew its buffer");
}

void RemoveFiles()
{
    unlink(gs_strFlags.c_str());
    unlink(gs_strVersion.c_str());
    unlink((gs_strVersion + ".tmp").c_str());
    rmdir(gs_strDir.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *pchTmp = getenv("TMPDIR");
    std::string strTemplate = std::string(pchTmp != nullptr ? pchTmp : "/tmp") + "/boardprobe-fuzz.XXXXXX";
    if (mkdtemp(strTemplate.data()) == nullptr) {
        perror("mkdtemp");
        abort();
    }
    gs_strDir = strTemplate;
    gs_strFlags = gs_strDir + "/Device.ini";
    gs_strVersion = gs_strDir + "/Ver.ini";
    atexit(RemoveFiles);
    // The operations report on standard output; keep it out of the way.
    int s32Null = open("/dev/null", O_WRONLY);
    if (s32Null >= 0) {
        dup2(s32Null, 1);
        close(s32Null);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pu8Data, size_t u32Size)
{
    if (u32Size < 3) {
        return 0;
    }
    const char *pchCode = kapchCodes[pu8Data[0] % (sizeof(kapchCodes) / sizeof(kapchCodes[0]))];
    size_t u32FlagLen = (size_t)pu8Data[1] | ((size_t)pu8Data[2] << 8);
    const char *pchRest = reinterpret_cast<const char *>(pu8Data + 3);
    const size_t u32RestLen = u32Size - 3;
    if (u32FlagLen > u32RestLen) {
        u32FlagLen = u32RestLen;
    }
    const std::string strFlags(pchRest, u32FlagLen);
    const std::string strVersion(pchRest + u32FlagLen, u32RestLen - u32FlagLen);
    WriteAll(gs_strFlags, strFlags);
    WriteAll(gs_strVersion, strVersion);

    RunOnce(pchCode);
    const std::string strFlags1 = ReadAll(gs_strFlags);
    const std::string strVersion1 = ReadAll(gs_strVersion);
    CheckFlags(strFlags, strFlags1, pchCode);
    CheckVersion(strVersion, strVersion1, pchCode);

    RunOnce(pchCode);
    Check(ReadAll(gs_strFlags) == strFlags1, "second run changed the flag file");
    Check(ReadAll(gs_strVersion) == strVersion1, "second run changed the version file");
    return 0;
}
