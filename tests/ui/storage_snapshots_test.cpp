/*
 * Follows the panel through scanning a folder, keeping the result, scanning again and comparing
 * the two. The fixture sets up a temporary tree and one panel, and scan() measures real files and
 * hands over their folder tree. The scan set last is the one that keep() stores and that compare()
 * takes as the present state, so the order of calls decides what counts as before and after.
 */
#include "ui/views/storage_snapshots.h"

#include <fstream>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "engine/storage/storage.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

namespace brisolt {
namespace {

namespace fs = std::filesystem;

class StorageSnapshotsTest : public test::TempTree
{
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        fs::create_directories(path("scanned"));
        // The store lies beside `scanned`, not inside it, so what the panel keeps does not change
        // the sizes a later scan measures.
        panel.set_store(path("store"));
    }

    /// Scans `rel` with its tree kept and shows it on the panel.
    void scan(const char* rel = "scanned", SizeKind sizes = SizeKind::apparent)
    {
        StorageScanOptions options;
        // The panel is given the folder tree rather than the totals, so the scan has to keep it.
        options.keep_tree = true;
        options.sizes = sizes;
        StorageAnalyzer analyzer;
        StorageScanResult result = analyzer.analyze_directory(path(rel), options);
        panel.set_scan(std::make_shared<const FolderTree>(std::move(result.tree)));
    }

    /// Column `column` of every row of the changes table.
    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < panel.changes_table->rowCount(); ++row)
            texts << panel.changes_table->item(row, column)->text();
        return texts;
    }

    StorageSnapshots panel;
};

TEST_F(StorageSnapshotsTest, AKeptScanComparedWithALaterOneShowsTheChangesBiggestFirst)
{
    write_file("scanned/grows.bin", std::string(1000, 'g'));
    write_file("scanned/shrinks.bin", std::string(5000, 's'));
    write_file("scanned/goes/old.bin", std::string(300, 'o'));
    scan();
    EXPECT_FALSE(panel.compare_btn->isEnabled()) << "nothing kept yet";
    panel.keep();
    ASSERT_EQ(panel.kept().size(), 1U);
    EXPECT_TRUE(panel.message_label->text().startsWith("Análisis guardado: "))
        << panel.message_label->text().toStdString();
    EXPECT_TRUE(panel.compare_btn->isEnabled());

    write_file("scanned/grows.bin", std::string(3000, 'g'));
    write_file("scanned/shrinks.bin", std::string(1000, 's'));
    fs::remove_all(path("scanned/goes"));
    write_file("scanned/<b>new", std::string(100, 'n'));
    scan();
    ASSERT_EQ(panel.kept().size(), 1U) << "the kept scan is of the same folder";
    panel.compare();
    // isHidden() reports a widget's own hidden flag, so it works here although the panel is not
    // shown on screen.
    EXPECT_TRUE(panel.message_label->isHidden());
    // Before: 1000 + 5000 + 300 = 6300 bytes. Now: 3000 + 1000 + 100 = 4100 bytes. The difference
    // of −2200 bytes rounds to −2.1 KB; subtracting the rounded figures would give −2.2.
    EXPECT_TRUE(panel.summary_label->text().contains("antes 6.2 KB, ahora 4.0 KB (−2.1 KB)"))
        << panel.summary_label->text().toStdString();
    // The order ignores the sign: 4000, 2000, 300 and 100 bytes. The removed folder is one row
    // carrying the bytes of its file.
    EXPECT_EQ(column(0), (QStringList{"Encogió", "Creció", "Desapareció", "Apareció"}));
    EXPECT_EQ(column(1), (QStringList{"shrinks.bin", "grows.bin", "goes/", "<b>new"}))
        << column(1).join(" | ").toStdString();
    EXPECT_EQ(column(4), (QStringList{"−3.9 KB", "+2.0 KB", "−300 B", "+100 B"}));
}

TEST_F(StorageSnapshotsTest, ADamagedKeptScanIsNamedAndNothingElseHappens)
{
    write_file("scanned/a.bin", std::string(1000, 'a'));
    write_file("other/b.bin", std::string(10, 'b'));
    scan("other");
    panel.keep(); // a scan of another folder: never listed with this one
    scan();
    panel.keep();
    ASSERT_EQ(panel.kept().size(), 1U);
    const fs::path file = panel.kept().front().file;
    // The header stays readable (so it is listed); a byte further on is changed.
    // Every bit of it flipped: writing a fixed value would leave the file whole whenever
    // that byte already held it.
    std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
    damage.seekg(-3, std::ios::end);
    const int byte = damage.get();
    // get() moved the position one byte on, and a file stream needs a seek between reading and
    // writing.
    damage.seekp(-3, std::ios::end);
    damage.put(static_cast<char>(byte ^ 0xFF));
    damage.close();
    // Taken after the damage, which keeps the length, so the later check shows that compare() did
    // not resize the file it refused.
    const auto bytes_before = fs::file_size(file);

    panel.compare();
    EXPECT_EQ(panel.message_label->text(), QString::fromStdString("No se puede usar " + file.filename().string() +
                                                                  ": El análisis guardado está dañado o incompleto"))
        << panel.message_label->text().toStdString();
    EXPECT_TRUE(panel.changes_table->isHidden());
    EXPECT_TRUE(panel.summary_label->isHidden());
    EXPECT_EQ(fs::file_size(file), bytes_before);
    EXPECT_TRUE(fs::exists(path("scanned/a.bin")));
}

TEST_F(StorageSnapshotsTest, AKeptScanMeasuredTheOtherWayIsRefusedWithItsReason)
{
    write_file("scanned/a.bin", std::string(1000, 'a'));
    scan("scanned", SizeKind::allocated);
    panel.keep();
    scan();
    // A scan measured the other way is still listed; the refusal comes only from compare().
    ASSERT_EQ(panel.kept().size(), 1U);
    panel.compare();
    EXPECT_TRUE(panel.message_label->text().endsWith(
        ": El análisis guardado mide el espacio en disco y este, el tamaño de los archivos"))
        << panel.message_label->text().toStdString();
    EXPECT_TRUE(panel.changes_table->isHidden());
}

} // namespace
} // namespace brisolt
