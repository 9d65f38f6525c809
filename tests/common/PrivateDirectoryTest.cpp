/*
 * Checks the per-user directory for private files: how it is named and created, and which existing
 * places are refused. The refusal tests hand ensure() a prepared path in a scratch folder and look
 * for the reason in the error text, so that a refusal for some other cause does not pass.
 */
#include "common/PrivateDirectory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;

TEST(PrivateDirectory, CreatesAPrivateDirectoryUnderTheTemporaryFolder) {
    QString error;
    const auto path = PrivateDirectory::path(&error);
    ASSERT_TRUE(path) << error.toStdString();
    EXPECT_TRUE(path->startsWith(QDir::tempPath()));
    // The effective user id in the name keeps users who share one temporary folder apart.
    EXPECT_TRUE(path->endsWith(QStringLiteral("/sorvane-%1").arg(::geteuid())));
    struct stat info {};
    // lstat does not follow a symbolic link, so the mode checked next belongs to the entry itself.
    ASSERT_EQ(::lstat(QFile::encodeName(*path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(*PrivateDirectory::resultsPath(), *path + QStringLiteral("/Tarnel.txt"));
}

TEST(PrivateDirectory, RefusesUnsafePlaces) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    QString error;

    const QString target = scratch.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkdir(target));
    ::chmod(QFile::encodeName(target).constData(), 0700);
    const QString link = scratch.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    // The link points to a directory that is acceptable by itself, as the last check of this test
    // shows; being a link is reason enough to refuse it.
    EXPECT_FALSE(PrivateDirectory::ensure(link, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("symbolic link"))) << error.toStdString();

    const QString plain = scratch.filePath(QStringLiteral("file"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(PrivateDirectory::ensure(plain, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a directory")));

    const QString open = scratch.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0777);
    // The mode was set with chmod because mkdir's own mode is reduced by the umask and might not
    // come out as 0777.
    EXPECT_FALSE(PrivateDirectory::ensure(open, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("open to other users")));

    EXPECT_TRUE(PrivateDirectory::ensure(target, &error));
}

TEST(PrivateDirectory, RefusesADirectoryOfAnotherUser) {
    // Only a privileged process may give a directory away, so other users skip this test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a directory's owner needs root";
    QTemporaryDir scratch;
    const QString other = scratch.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkdir(other));
    ::chmod(QFile::encodeName(other).constData(), 0700);
    // Mode 0700 was set beforehand, which leaves the owner as the one thing wrong with the
    // directory.
    ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
    QString error;
    EXPECT_FALSE(PrivateDirectory::ensure(other, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("another user")));
}
