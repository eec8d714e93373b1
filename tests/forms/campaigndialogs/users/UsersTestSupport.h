#pragma once
// What the tests of the administration forms share: the stateful fake over
// the demo data (the lists' fixture), the fields of the requests since the
// mark, and the run of a modal form a test fills in.

#include "../../lists/ListOpsFixture.h"
#include "../../support/FormTestSupport.h"
#include "../../support/WindowShots.h"

#include "fakeserver/FakeModuleShared.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace users {

using TCodes = std::vector<qint32>;

class UsersTest : public listops::ListOpsTest {
protected:
    // The fields of every request with `code` since the mark.
    std::vector<QStringList> FieldsOf(qint32 code) const
    {
        std::vector<QStringList> found;
        const std::vector<TFakeRequest> requests = m_core.Requests();
        for (std::size_t i = m_mark; i < requests.size(); ++i)
            if (requests[i].Code == code)
                found.push_back(requests[i].Fields);
        return found;
    }
    // The whole text of every request since the mark.
    QString TextsSinceMark() const
    {
        QString texts;
        const std::vector<TFakeRequest> requests = m_core.Requests();
        for (std::size_t i = m_mark; i < requests.size(); ++i)
            texts += requests[i].Text + u'\n';
        return texts;
    }
    // The fake's stored object of a kind.
    QJsonObject Stored(const QString& kind, qint64 id)
    {
        return m_oracle.WithState([&](TFakeHxState& s) {
            const QJsonObject* found = s.Find(kind, id);
            return found ? *found : QJsonObject();
        });
    }
    qint64 StoredIdOf(const QString& kind, const QString& field, const QString& value)
    {
        return m_oracle.WithState([&](TFakeHxState& s) { return s.FindBy(kind, field, value, 0, Qt::CaseSensitive); });
    }
    void ClearShown()
    {
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
    }
    QStringList Shown() const { return m_env.Boxes->Texts() + m_env.Services->Errors; }
};

// Runs `open`, which must open a modal form of class F, and `act` on that
// form from inside its loop; the form is closed with Cancel when `act` left
// it open.
template <typename F>
void WithModal(const std::function<void()>& open, const std::function<void(F&)>& act)
{
    bool seen = false;
    OnNextModal([&](QDialog& dialog) {
        seen = true;
        auto* form = dynamic_cast<F*>(&dialog);
        ASSERT_NE(form, nullptr) << dialog.metaObject()->className();
        act(*form);
    });
    open();
    EXPECT_TRUE(seen);
}

} // namespace users
