#pragma once
// Outside checks of written chart XML.

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

// The file is well-formed for xmllint and, with `schemaOrder`, its chart
// elements keep the schema's sequence (the checking script).
// The Debian interpreter by its path: a "python3" found first on the PATH may be
// a version manager's shim, which starts a dozen shells before Python, each
// time (over a second of CPU per check).
inline void ExpectLintedChartXml(const QString& path, bool schemaOrder)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    if (!schemaOrder)
        return;
    QProcess order;
    order.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(HX_CHART_SCHEMA_ORDER_SCRIPT), path});
    ASSERT_TRUE(order.waitForFinished(30000));
    EXPECT_EQ(order.exitCode(), 0) << order.readAllStandardOutput().toStdString()
                                   << order.readAllStandardError().toStdString();
}
