// isptune-sim --pictures as a user runs it: the files and index.json, the
// same files from the same run, a grey and noisier night, the compare's
// difference, and the refusals.
#include <gtest/gtest.h>
#include <png.h>

#include <nlohmann/json.hpp>

#include "sim_runner.h"

namespace {

using simtest::sim;
using simtest::slurp;
using simtest::TempDir;
using simtest::ToolRun;

// A colour moment at gain 1, then night at gain 56.
constexpr const char *kDayAndNight =
    "0 mode colour\n0 start\n20 ircut 1\n20 mode night\n20 gain total=56\n40 end\n";

// Every pixel of the PNG, 8-bit RGB.
std::vector<unsigned char> pixels_of(const std::string &bytes, int &width, int &height)
{
    // libpng's simplified API wants a zeroed struct with its version set before the first call. A
    // failed read returns an empty vector and leaves width and height as the caller set them.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    // The format is set after begin_read, which fills in the file's own, and before
    // PNG_IMAGE_SIZE, which depends on it. At 3 bytes per pixel a 640 x 360 picture needs 691200
    // bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    // Row stride 0 means tightly packed rows, which the pixel walk in the test relies on. This
    // call also releases what begin_read allocated, so no png_image_free follows.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return {};
    width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    return rgb;
}

TEST(Pictures, ARunWritesItsPicturesAndTheSameRunTheSameFiles)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kDayAndNight);
    // One moment is written as m:ss and one as plain seconds. 0:15 falls in the colour part at
    // gain 1, and 35 comes after the change to night and gain 56 at 20 s.
    const std::vector<std::string> args = {"--at", "0:15", "--at", "35", "run", scene};
    // Folder and page are the two arguments that differ between the runs, so unequal files would
    // mean output that depends on the run or on its paths.
    auto run_into = [&](const std::string &folder, const std::string &page) {
        std::vector<std::string> a = {"--pictures", dir.file(folder)};
        a.insert(a.end(), args.begin(), args.end());
        a.insert(a.end(), {"--html", dir.file(page)});
        return sim(a);
    };
    const ToolRun first = run_into("one", "one.html"), second = run_into("two", "two.html");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;

    const auto index = nlohmann::json::parse(slurp(dir.file("one/index.json")));
    ASSERT_EQ(index.at("pictures").size(), 2u) << index.dump(1);
    const auto &day = index["pictures"][0], &night = index["pictures"][1];
    EXPECT_EQ(day.at("time"), "00:15.000");
    EXPECT_EQ(day.at("mode"), "colour");
    EXPECT_EQ(day.at("gain"), 1);
    EXPECT_EQ(night.at("time"), "00:35.000");
    EXPECT_EQ(night.at("mode"), "night");
    EXPECT_EQ(night.at("gain"), 56);
    for (const char *figure : {"de2000_mean", "de2000_worst", "luma_noise", "mtf50", "clipped_shadows_percent",
                               "clipped_highlights_percent"})
        EXPECT_TRUE(day.at("figures").contains(figure)) << figure;
    // Night at gain 56: noisier than the day at gain 1.
    EXPECT_GT(night["figures"]["luma_noise"].get<double>(), 2.0 * day["figures"]["luma_noise"].get<double>());

    // The runs wrote to different folders, so equal indexes also show that the folder's name does
    // not get into index.json.
    for (const char *name : {"index.json"})
        EXPECT_EQ(slurp(dir.file(std::string("one/") + name)), slurp(dir.file(std::string("two/") + name)));
    for (const auto &p : index["pictures"]) {
        const std::string file = p.at("file");
        const std::string bytes = slurp(dir.file("one/" + file));
        EXPECT_EQ(bytes, slurp(dir.file("two/" + file))) << file;
        // These stay 0 when the decode fails, so the size assertions below stop the test before an
        // empty pixel buffer could pass the grey check.
        int width = 0, height = 0;
        const std::vector<unsigned char> rgb = pixels_of(bytes, width, height);
        ASSERT_EQ(width, 640) << file;
        ASSERT_EQ(height, 360) << file;
        if (p["mode"] != "night")
            continue;
        // Saturation 0 at night: every pixel grey.
        size_t coloured = 0;
        // Stepping by 3 keeps i on a red byte. A pixel counts once as coloured if either
        // neighbouring pair of its channels differs.
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            coloured += rgb[i] != rgb[i + 1] || rgb[i + 1] != rgb[i + 2];
        EXPECT_EQ(coloured, 0u) << file;
    }
    // The page shows them from its own folder.
    const std::string page = slurp(dir.file("one.html"));
    // The link is relative: one.html lies beside the folder "one", so page and folder can be moved
    // together.
    EXPECT_NE(page.find("<img src=\"one/" + day.at("file").get<std::string>() + "\""), std::string::npos);
    EXPECT_NE(page.find("a model of an ISP, not the camera's"), std::string::npos);
}

TEST(Pictures, ACompareShowsBothBuildsAndTheirDifferenceWhereTheWritesDiffer)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", "0 mode colour\n0 start\n11 gain total=2\n20 end\n");
    const ToolRun r = sim({"--pictures", dir.file("pics"), "compare", scene, "--reference", ISPTUNE_LIBRARY,
                           "--candidate", ISPTUNE_CHANGED_LIBRARY, "--html", dir.file("compare.html")});
    // Status 1 is a compare that ran and found differences; the refusals in the next test end with
    // 2.
    ASSERT_EQ(r.status, 1) << r.err;
    const auto index = nlohmann::json::parse(slurp(dir.file("pics/index.json")));
    // The one differing write, 00:10 (DRC strength 10 -> 11): three pictures.
    ASSERT_EQ(index.at("pictures").size(), 3u) << index.dump(1);
    EXPECT_EQ(index["pictures"][0].at("build"), "reference");
    EXPECT_EQ(index["pictures"][1].at("build"), "candidate");
    const auto &difference = index["pictures"][2];
    EXPECT_EQ(difference.at("build"), "difference");
    EXPECT_EQ(difference.at("time"), "00:10.000");
    EXPECT_GT(difference.at("largest_difference").get<int>(), 0) << "a stronger DRC changes the picture";
    const std::string page = slurp(dir.file("compare.html"));
    EXPECT_NE(page.find("pics/" + difference.at("file").get<std::string>()), std::string::npos);
}

TEST(Pictures, MomentsWithoutPicturesAndTimesThatAreNoneAreRefused)
{
    TempDir dir;
    const std::string scene = dir.write("s.scene", kDayAndNight);
    const ToolRun no_folder = sim({"--at", "0:15", "run", scene});
    EXPECT_EQ(no_folder.status, 2);
    EXPECT_NE(no_folder.err.find("--at chooses the moments of --pictures"), std::string::npos) << no_folder.err;
    // 0:75 has the same form as the accepted 0:15, but after a colon the seconds must stay below
    // 60.
    const ToolRun bad_time = sim({"--pictures", dir.file("p"), "--at", "0:75", "run", scene});
    EXPECT_EQ(bad_time.status, 2);
    EXPECT_NE(bad_time.err.find("--at 0:75: not a time"), std::string::npos) << bad_time.err;
    // The scene file stands in for the folder: the path exists but is a regular file.
    const ToolRun not_a_folder = sim({"--pictures", scene, "run", scene});
    EXPECT_EQ(not_a_folder.status, 2);
    EXPECT_NE(not_a_folder.err.find("not a folder"), std::string::npos) << not_a_folder.err;
}

}  // namespace
