#pragma once

#include "DateTime.h"
#include "ListAnswer.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A temporary demo database opened as the gateway's session for "admin", the host's
// current book 1001, and a host executable path in the temporary folder so that its
// ini file is the test's own.
class UnderwriteFormFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes [SysInfo] AccountDateStep so that the account date becomes `day`.
    void setAccountDate(QDate day);
    // The account date the form starts from.
    static DateTime accountDate();

    QTemporaryDir m_dir;
};
