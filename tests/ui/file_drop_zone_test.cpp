/*
 * Sends drag and drop events and button clicks to a FileDropZone and watches its two signals. A
 * drop is first reduced to the local paths that exist: a single folder left over goes out through
 * folderSelected, anything else through filesSelected in drop order, and an empty rest emits
 * nothing. One fixture runs a table of drops on a small tree; the other covers the highlight, odd
 * file names and the dialogs behind the buttons.
 */
#include "ui/widgets/file_drop_zone.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "tests/support/temp_tree.h"
#include "tests/ui/support/dialog_answers.h"
#include "tests/ui/support/drop_events.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

/// One drop: entries named relative to the tree ("http:" entries are web links), and
/// what the zone must announce.
struct DropCase
{
    const char* name;
    std::vector<std::string> dropped;
    std::vector<std::string> expected_files; ///< filesSelected, or empty for none
    std::string expected_folder;             ///< folderSelected, or empty for none
};

// FolderAndMissingFile shows the order of the steps: gone.txt is discarded first, and the folder
// left alone then counts as a single folder. In FolderAndFile both exist, so the folder travels as
// one of the files.
const DropCase DROP_CASES[] = {
    {"OneFolder", {"dir"}, {}, "dir"},
    {"FolderAndFile", {"dir", "a.txt"}, {"dir", "a.txt"}, ""},
    {"TwoFolders", {"dir", "other"}, {"dir", "other"}, ""},
    {"OneFile", {"a.txt"}, {"a.txt"}, ""},
    {"OnlyMissingPaths", {"gone.txt", "gone/"}, {}, ""},
    {"WebLinkAmongFiles", {"a.txt", "http://example.com/x.txt", "b.txt"}, {"a.txt", "b.txt"}, ""},
    {"SingleWebLink", {"http://example.com/"}, {}, ""},
    {"FolderAndMissingFile", {"gone.txt", "dir"}, {}, "dir"},
    {"LinkToFolderCountsAsFolder", {"dir-link"}, {}, "dir-link"},
};

class FileDropZoneTest : public test::TempTree, public ::testing::WithParamInterface<DropCase>
{
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // gone.txt and gone/ are not created, as the table needs paths that lead nowhere.
        make_tree({"dir", "other"}, {"a.txt", "b.txt"});
        make_symlink("dir-link", path("dir"));
    }

    QUrl url_of(const std::string& entry) const
    {
        // rfind with position 0 can match at the start alone, so this is a prefix test.
        if (entry.rfind("http:", 0) == 0)
            return QUrl(QString::fromStdString(entry));
        return url_from_path(path(entry));
    }

    PathList paths_of(const std::vector<std::string>& entries) const
    {
        PathList paths;
        for (const std::string& entry : entries)
            paths.push_back(path(entry));
        return paths;
    }

    FileDropZone zone;
};

TEST_P(FileDropZoneTest, AnnouncesWhatADropHolds)
{
    const DropCase& drop = GetParam();
    QSignalSpy files(&zone, &FileDropZone::filesSelected);
    QSignalSpy folder(&zone, &FileDropZone::folderSelected);
    QList<QUrl> urls;
    for (const std::string& entry : drop.dropped)
        urls.push_back(url_of(entry));

    EXPECT_TRUE(test::drop_urls(&zone, urls)) << "a drop with URLs is always accepted";
    // No leave event follows a drop, so the zone has to remove its highlight while handling the
    // drop.
    EXPECT_TRUE(zone.styleSheet().isEmpty()) << "the drop clears the highlight";

    if (drop.expected_files.empty())
        EXPECT_EQ(files.count(), 0);
    else {
        ASSERT_EQ(files.count(), 1);
        // Lists are compared, so the order of the drop counts.
        EXPECT_EQ(files.at(0).at(0).value<PathList>(), paths_of(drop.expected_files));
    }
    if (drop.expected_folder.empty())
        EXPECT_EQ(folder.count(), 0);
    else {
        ASSERT_EQ(folder.count(), 1);
        EXPECT_EQ(folder.at(0).at(0).value<std::filesystem::path>(), path(drop.expected_folder));
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, FileDropZoneTest, ::testing::ValuesIn(DROP_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class FileDropZoneBehaviourTest : public test::TempTree
{
protected:
    FileDropZone zone;
    // Answers the dialogs that the buttons open; with no answer set, a dialog counts as cancelled.
    test::DialogAnswers dialogs;
};

TEST_F(FileDropZoneBehaviourTest, BuildsTheCard)
{
    EXPECT_TRUE(zone.acceptDrops());
    EXPECT_EQ(zone.minimumHeight(), 180);
    EXPECT_TRUE(zone.property("card").toBool());
    EXPECT_EQ(zone.text_label->text(), QStringLiteral("Arrastra archivos aquí"));
    EXPECT_EQ(zone.choose_btn->text(), QStringLiteral("Elegir archivos"));
    EXPECT_EQ(zone.choose_folder_btn->text(), QStringLiteral("Elegir carpeta"));
    zone.set_text(QStringLiteral("Suelta aquí"));
    EXPECT_EQ(zone.text_label->text(), QStringLiteral("Suelta aquí"));
}

TEST_F(FileDropZoneBehaviourTest, HighlightsUrlDragsOnlyAndClearsOnLeave)
{
    // The drag event holds a bare pointer to this data, so the owner must live until the event has
    // been handled.
    const auto urls = test::url_data({QUrl::fromLocalFile(QStringLiteral("/tmp"))});
    EXPECT_TRUE(test::send_drag_enter(&zone, urls.get()));
    EXPECT_FALSE(zone.styleSheet().isEmpty());
    test::send_drag_leave(&zone);
    EXPECT_TRUE(zone.styleSheet().isEmpty());

    QSignalSpy files(&zone, &FileDropZone::filesSelected);
    const auto text = test::text_data(QStringLiteral("just text"));
    EXPECT_FALSE(test::send_drag_enter(&zone, text.get())) << "plain text cannot be dropped";
    EXPECT_TRUE(zone.styleSheet().isEmpty());
    EXPECT_EQ(files.count(), 0);
}

TEST_F(FileDropZoneBehaviourTest, KeepsTheBytesOfNamesThatAreNotUtf8)
{
    // The byte E9 on its own is not valid UTF-8, so decoding the name to a QString would lose it.
    const std::filesystem::path odd = write_file(std::string("caf\xe9.txt"), "x");
    QSignalSpy files(&zone, &FileDropZone::filesSelected);
    // fromEncoded takes text that is already encoded, so %E9 stays that one byte. The root is
    // encoded to match, with its slashes exempt so that they still separate folders.
    const QUrl url = QUrl::fromEncoded(
        QByteArray("file://") + QByteArray::fromStdString(root().string()).toPercentEncoding("/") + "/caf%E9.txt");
    ASSERT_TRUE(test::drop_urls(&zone, {url}));
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).value<PathList>(), PathList{odd});
}

TEST_F(FileDropZoneBehaviourTest, DialogsEmitTheirChoiceAndNothingWhenCancelled)
{
    QSignalSpy files(&zone, &FileDropZone::filesSelected);
    QSignalSpy folder(&zone, &FileDropZone::folderSelected);

    zone.choose_btn->click();
    zone.choose_folder_btn->click();
    EXPECT_EQ(files.count() + folder.count(), 0) << "cancelled dialogs emit nothing";

    // b comes before a, so a sorted result would fail the comparison below.
    dialogs.files = {QStringLiteral("/x/b.txt"), QStringLiteral("/x/a.txt")};
    dialogs.folder = QStringLiteral("/x");
    zone.choose_btn->click();
    zone.choose_folder_btn->click();
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).value<PathList>(), (PathList{"/x/b.txt", "/x/a.txt"})) << "dialog order is kept";
    ASSERT_EQ(folder.count(), 1);
    EXPECT_EQ(folder.at(0).at(0).value<std::filesystem::path>(), std::filesystem::path("/x"));
    // A cancelled dialog was opened as well, so its caption counts: two buttons in two rounds make
    // four.
    EXPECT_EQ(dialogs.captions,
              (QStringList{"Elegir archivos", "Elegir carpeta", "Elegir archivos", "Elegir carpeta"}));
}

} // namespace
} // namespace brisolt
