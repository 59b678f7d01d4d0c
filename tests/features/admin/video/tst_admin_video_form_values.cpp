// The add and edit video form's values: when the form may be submitted, how
// an edited row seeds it, the sequence and share address rules, and the
// preview draft that stands in for the unsaved video in the library.

#include "features/admin/video/admin_video_form_values.h"
#include "support/test_metatypes.h"

#include <QtTest>

using namespace ferrolyn;

// Checks the values behind the video form without building the form. A stored VideoItem goes
// through seededFrom and seedVideoThumbnails to become editable values, isValid judges them by
// mode, and VideoLibraryPreviewDraft::of joins values, row, video address and thumbnails into a
// draft that toVideoItem turns back into a VideoItem. The helpers filled and editedRow supply the
// input, and each test builds its own, so none depends on another. The metatype declarations let
// the mode and the values serve as columns in a data table.
Q_DECLARE_METATYPE(AdminVideoFormMode)
Q_DECLARE_METATYPE(AdminVideoFormValues)

namespace {

// Sets only the four fields the validity rules look at in these tests; the others keep their
// defaults, so a test that needs a description adds it afterwards.
AdminVideoFormValues filled(QString title, QStringList tags, QString sequence, QString share = {})
{
    AdminVideoFormValues v;
    v.title = std::move(title);
    v.tags = std::move(tags);
    v.sequence = std::move(sequence);
    v.shareUrl = std::move(share);
    return v;
}

// A row chosen to show mistakes in copying: showOnUi and isLargeFile are the opposite of a new
// form's defaults, both tag fields have stray blanks, internalTags has empty pieces, and no
// caption is set.
VideoItem editedRow()
{
    VideoItem row;
    row.id = QStringLiteral("row-7");
    row.videoId = QStringLiteral("vid-7");
    row.title = QStringLiteral("Cutting plate");
    row.description = QStringLiteral("How to order cut plate");
    row.tags = QStringLiteral("  plates ");
    row.internalTags = Json("ops, , sales ,");
    row.sequence = QStringLiteral("4");
    row.showOnUi = 0;
    row.isLargeFile = 1;
    row.viewCount = 31;
    row.videoS3Url = QStringLiteral("https://media.test/v.mp4");
    row.subtitleS3Url = QStringLiteral("https://media.test/c.vtt");
    VideoThumbnailMap map;
    map.thumbnailApp = QStringLiteral("https://media.test/app.png");
    // Set but empty, unlike the map's untouched fields, so that seeding has to skip an empty
    // address and not just an absent one.
    map.electronPlayer = QString();
    row.thumbnailS3UrlMap = map;
    return row;
}

} // namespace

class TstAdminVideoFormValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validity_data()
    {
        QTest::addColumn<AdminVideoFormValues>("values");
        QTest::addColumn<AdminVideoFormMode>("mode");
        QTest::addColumn<bool>("valid");
        const auto create = AdminVideoFormMode::create;
        const auto edit = AdminVideoFormMode::edit;
        const QStringList tag{QStringLiteral("plates")};
        // The same "abc" is accepted here and refused in the next row: the sequence counts only in
        // edit mode.
        QTest::addRow("create needs no sequence") << filled("Intro", tag, "abc") << create << true;
        QTest::addRow("edit refuses letters as sequence") << filled("Intro", tag, "abc") << edit << false;
        QTest::addRow("edit refuses an empty sequence") << filled("Intro", tag, " ") << edit << false;
        QTest::addRow("edit takes a decimal") << filled("Intro", tag, " 2.5 ") << edit << true;
        QTest::addRow("edit takes an exponent") << filled("Intro", tag, "1e3") << edit << true;
        // "inf" can be parsed as a floating-point number, so parsing alone is not enough; the
        // value must also be finite.
        QTest::addRow("edit refuses inf") << filled("Intro", tag, "inf") << edit << false;
        QTest::addRow("edit refuses hex") << filled("Intro", tag, "0x10") << edit << false;
        QTest::addRow("blank title") << filled("   ", tag, "1") << create << false;
        QTest::addRow("title with blanks around") << filled("  Intro ", tag, "1") << create << true;
        QTest::addRow("no tag") << filled("Intro", {}, "1") << create << false;
        // The empty sequence does no harm because the share address rows use create mode, which
        // leaves the address as the only thing under test.
        QTest::addRow("https share address") << filled("Intro", tag, "", "https://ferrolyn.test/v/1") << create << true;
        QTest::addRow("http share address") << filled("Intro", tag, "", "http://ferrolyn.test") << create << true;
        QTest::addRow("script share address") << filled("Intro", tag, "", "javascript:alert(1)") << create << false;
        QTest::addRow("file share address") << filled("Intro", tag, "", "file:///etc/passwd") << create << false;
        QTest::addRow("share address without scheme") << filled("Intro", tag, "", "ferrolyn.test/v") << create << false;
        // The right scheme is not enough; the address needs a host as well.
        QTest::addRow("share address without host") << filled("Intro", tag, "", "https://") << create << false;
    }
    void validity()
    {
        QFETCH(AdminVideoFormValues, values);
        QFETCH(AdminVideoFormMode, mode);
        QTEST(values.isValid(mode), "valid");
    }

    void shareProblemIsWordedForTheUser()
    {
        AdminVideoFormValues v = filled("Intro", {QStringLiteral("a")}, "", "ftp://x.test");
        // value_or turns "no problem found" into an empty string, so a missing message fails the
        // comparison instead of reading an empty optional.
        QCOMPARE(v.shareUrlProblem().value_or(QString()), QStringLiteral("Share Video URL must start with http:// or https://."));
        // The share address is optional: left empty, it raises no problem.
        v.shareUrl = QString();
        QVERIFY(!v.shareUrlProblem());
    }

    void internalTagsSplit_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QStringList>("list");
        QTest::addRow("absent") << Json() << QStringList{};
        QTest::addRow("only commas") << Json(",,,") << QStringList{};
        QTest::addRow("only blanks") << Json("   ") << QStringList{};
        QTest::addRow("names with blanks and an empty piece")
            << Json(" ops , , sales ") << QStringList{QStringLiteral("ops"), QStringLiteral("sales")};
        // The value is loose JSON, so a bare number is read as its text and gives one tag, "12".
        QTest::addRow("a number") << Json(12) << QStringList{QStringLiteral("12")};
    }
    void internalTagsSplit()
    {
        QFETCH(Json, value);
        QTEST(splitVideoInternalTags(value), "list");
    }

    void seedingCreateAndEdit()
    {
        // A null row means a new video: shown in the library, not marked as a large file, and with
        // empty text.
        const AdminVideoFormValues fresh = AdminVideoFormValues::seededFrom(nullptr);
        QVERIFY(fresh.showOnUi);
        QVERIFY(!fresh.isLargeFile);
        QVERIFY(fresh.tags.isEmpty() && fresh.title.isEmpty() && fresh.sequence.isEmpty());

        const VideoItem row = editedRow();
        const AdminVideoFormValues v = AdminVideoFormValues::seededFrom(&row);
        QCOMPARE(v.title, row.title);
        QCOMPARE(v.description, *row.description);
        // The row has no caption, and the form field turns that into an empty string.
        QCOMPARE(v.caption, QString());
        QCOMPARE(v.tags, QStringList{QStringLiteral("plates")});
        QCOMPARE(v.internalTags, (QStringList{QStringLiteral("ops"), QStringLiteral("sales")}));
        QCOMPARE(v.sequence, QStringLiteral("4"));
        QVERIFY(!v.showOnUi);
        QVERIFY(v.isLargeFile);
        // A stored row must be valid as seeded, or the user could not save an edit without first
        // repairing untouched fields. Here the title, one tag and the sequence "4" satisfy edit
        // mode.
        QVERIFY(v.isValid(AdminVideoFormMode::edit));

        VideoItem blankTag = row;
        blankTag.tags = QStringLiteral("  ");
        // Blank tag text gives an empty list, not a list with one blank tag. The difference
        // matters because a form without tags is not valid.
        QVERIFY(AdminVideoFormValues::seededFrom(&blankTag).tags.isEmpty());
    }

    void seededThumbnailsSkipEmptyUrls()
    {
        const VideoItem row = editedRow();
        const VideoThumbnails thumbs = seedVideoThumbnails(&row);
        // The row has two thumbnail entries, but electron_player has an empty address and is left
        // out.
        QCOMPARE(thumbs.keys(), QStringList{QStringLiteral("thumbnail_app")});
        QVERIFY(seedVideoThumbnails(nullptr).isEmpty());
    }

    void sequenceText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Whole numbers keep a ".0" in this form, the one the preview item carries;
        // videoSequenceListText takes it off again for display.
        QTest::addRow("whole") << 3.0 << "3.0";
        QTest::addRow("fraction") << 2.5 << "2.5";
        QTest::addRow("negative") << -1.0 << "-1.0";
        QTest::addRow("thousand") << 1e3 << "1000.0";
        // Uses the fewest digits that read back as the same double, so 0.1 does not show its
        // binary rounding error.
        QTest::addRow("shortest") << 0.1 << "0.1";
    }
    void sequenceText()
    {
        QFETCH(double, value);
        QTEST(videoSequenceText(value), "text");
    }

    // The list's reading of a stored sequence: whole numbers lose their ".0".
    void sequenceListText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::addRow("whole with fraction") << "4.0" << "4";
        QTest::addRow("whole") << "1" << "1";
        QTest::addRow("negative") << "-3.0" << "-3";
        // The text is read as a number and then written out in full, so the exponent form does not
        // survive for a whole number of this size.
        QTest::addRow("exponent") << "1e3" << "1000";
        QTest::addRow("fraction stays") << "2.5" << "2.5";
        QTest::addRow("not a number stays") << "first" << "first";
        QTest::addRow("empty") << "" << "";
        // A double holds every whole number exactly only up to 2^53. Far beyond that the stored
        // text is returned as it is, rather than as hundreds of digits.
        QTest::addRow("beyond exact integers stays") << "1e300" << "1e300";
    }
    void sequenceListText()
    {
        QFETCH(QString, stored);
        QTEST(videoSequenceListText(stored), "text");
    }

    void draftOfNewVideo()
    {
        AdminVideoFormValues v = filled("  Intro ", {QStringLiteral("plates")}, "x");
        v.description = QStringLiteral("  ");
        VideoThumbnails thumbs;
        thumbs.insert(QStringLiteral("thumbnail_app"), ThumbnailSource::ofUrl(QStringLiteral("https://m/app.png")));
        thumbs.insert(QStringLiteral("electron_player"), ThumbnailSource::ofBytes("png-bytes"));
        // This source has both a stored address and new bytes, as when an image is replaced. The
        // bytes take precedence, so its old address must not show up in the draft.
        thumbs.insert(QStringLiteral("intro_tablet"), {QStringLiteral("https://m/old.png"), QByteArray("new")});
        const VideoLibraryPreviewDraft draft = VideoLibraryPreviewDraft::of(v, nullptr, QStringLiteral("/tmp/clip.mp4"), thumbs);
        QVERIFY(!draft.videoId);
        // A description of blanks is kept as typed, while the untouched, empty caption becomes no
        // value at all.
        QCOMPARE(draft.description, std::optional<QString>(QStringLiteral("  ")));
        QVERIFY(!draft.caption);
        // "x" is not a number. A new video may still be previewed with it, and the draft just has
        // no sequence.
        QVERIFY(!draft.sequence);
        // Only stored images reach the preview; chosen or replaced ones are not uploaded yet.
        QCOMPARE(draft.thumbnailUrls.keys(), QStringList{QStringLiteral("thumbnail_app")});

        const VideoItem item = draft.toVideoItem(QStringLiteral("plates"));
        // The id joins the video and the tag it is previewed under, with "new" in place of a video
        // id.
        QCOMPARE(item.id, QStringLiteral("preview:new:plates"));
        QCOMPARE(item.videoId, QStringLiteral("preview-video"));
        QCOMPARE(item.title, QStringLiteral("  Intro "));
        // Nothing is uploaded yet, so the local file path stands where a stored row has its
        // address.
        QCOMPARE(item.videoS3Url, std::optional<QString>(QStringLiteral("/tmp/clip.mp4")));
        QCOMPARE(item.thumbnailS3Url, std::optional<QString>(QStringLiteral("https://m/app.png")));
        QCOMPARE(item.tags, std::optional<QString>(QStringLiteral("plates")));
        QCOMPARE(item.isActive, 1);
        QCOMPARE(item.viewCount, 0);
        QVERIFY(!item.sequence);
    }

    void draftOfEditedRow()
    {
        const VideoItem row = editedRow();
        AdminVideoFormValues v = AdminVideoFormValues::seededFrom(&row);
        v.sequence = QStringLiteral("3");
        VideoThumbnails thumbs;
        thumbs.insert(QStringLiteral("thumbnail_app"), ThumbnailSource::ofUrl(QStringLiteral("https://m/app.png")));
        thumbs.insert(QStringLiteral("electron_player"), ThumbnailSource::ofUrl(QStringLiteral("https://m/desk.png")));
        const VideoLibraryPreviewDraft draft = VideoLibraryPreviewDraft::of(v, &row, row.videoS3Url, thumbs);
        QCOMPARE(draft.subtitleUrl, row.subtitleS3Url);
        QCOMPARE(draft.viewCount, 31);

        const VideoItem item = draft.toVideoItem(QStringLiteral("safety"), 5);
        // Built from the row's videoId, "vid-7", and not from its id, "row-7".
        QCOMPARE(item.id, QStringLiteral("preview:vid-7:safety"));
        QCOMPARE(item.videoId, QStringLiteral("vid-7"));
        // With both images present, electron_player is chosen as the main thumbnail over
        // thumbnail_app. The new video above had only the app image to offer and fell back to it.
        QCOMPARE(item.thumbnailS3Url, std::optional<QString>(QStringLiteral("https://m/desk.png")));
        QCOMPARE(item.thumbnailS3UrlMap->thumbnailApp, std::optional<QString>(QStringLiteral("https://m/app.png")));
        QVERIFY(!item.thumbnailS3UrlMap->introDesktop);
        // The typed "3" becomes a number in the draft and comes back as text in the "3.0" form.
        QCOMPARE(item.sequence, std::optional<QString>(QStringLiteral("3.0")));
        QCOMPARE(item.showOnUi, 0);
        // The second argument overrides the count for this one item. The draft itself keeps 31, as
        // the last check shows by leaving the argument out.
        QCOMPARE(item.viewCount, 5);
        QCOMPARE(item.isLargeFile, 0);
        QCOMPARE(draft.toVideoItem(QStringLiteral("safety")).viewCount, 31);
    }

    void slotTable()
    {
        // The list comparison fixes the order as well as the names, so moving a slot fails here.
        QCOMPARE(kThumbnailSlots(),
                 (QStringList{"thumbnail_app", "thumbnail_safe", "intro_mobile", "intro_tablet", "electron_player", "intro_desktop"}));
        QCOMPARE(videoThumbnailSlots()[4].resolution(), QStringLiteral("560 x 300"));
        QVERIFY(!ThumbnailSource::ofUrl(QString()).hasContent());
        // Having bytes is what counts, not how many: an empty array is content, whereas an empty
        // address is not.
        QVERIFY(ThumbnailSource::ofBytes({}).hasContent());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminVideoFormValues)
#include "tst_admin_video_form_values.moc"
