// The simulated consent service: geography, the status kept across runs, the form's answer,
// its faults.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "SimTestSupport.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/sim/HeadlessConsentFormPresenter.hpp"
#include "platform/sdk/sim/ManualScheduler.hpp"
#include "platform/sdk/sim/UmpSim.hpp"

namespace lh::sdk::sim {
namespace {

using ump::ConsentStatus;
using ump::FormErrorCode;

// Drives UmpSim through whole consent flows on simulated time. Make builds a simulator with its
// own headless presenter on the fixture's directory and clock; Update, LoadForm and ShowForm each
// start one request and then advance the clock so that its callback runs before they return. The
// usual order is update, load, show, since a form becomes available through an update. Calling
// Make again on the same directory stands for a restart of the app, because the new simulator
// reads the state file the earlier one wrote. Tests that look at the moments between request and
// answer call UmpSim directly and step the clock themselves.
class UmpSimTest : public ::testing::Test {
protected:
    std::unique_ptr<UmpSim> Make(const ConsentSimSettings& settings = {}, bool offline = false) {
        // The simulator is handed the presenter itself, so the fixture keeps it alive. The vector
        // holds pointers, so growing it in a later Make does not move presenters that are already
        // in use.
        m_presenters.push_back(std::make_unique<HeadlessConsentFormPresenter>(
            m_clock, settings.formAnswer, settings.formShowDuration));
        return std::make_unique<UmpSim>(settings, offline, m_dir.Path(), m_clock,
                                        *m_presenters.back());
    }

    // Runs an update and returns its error, if any.
    std::optional<ump::FormError> Update(UmpSim& ump,
                                         const ump::ConsentRequestParameters& request = {}) {
        std::optional<ump::FormError> error;
        bool answered = false;
        // The callback writes to locals of this function, so the answer has to arrive during the
        // RunFor below. One simulated second is enough for an update, and a missing answer fails
        // the test.
        ump.Update(request, [&](std::optional<ump::FormError> e) {
            answered = true;
            error = e;
        });
        m_clock.RunFor(1);
        EXPECT_TRUE(answered);
        return error;
    }

    std::shared_ptr<ump::ConsentForm> LoadForm(UmpSim& ump,
                                               std::optional<ump::FormError>* error = nullptr) {
        std::shared_ptr<ump::ConsentForm> form;
        // A refused load gives a null form together with an error. The helper does not fail the
        // test itself; callers check the pointer and, if they passed one, the error.
        ump.LoadConsentForm(
            [&](std::shared_ptr<ump::ConsentForm> f, std::optional<ump::FormError> e) {
                form = std::move(f);
                if (error) *error = e;
            });
        m_clock.RunFor(1);
        return form;
    }

    // Shows the form, lets the headless user answer, returns the dismissal's error.
    std::optional<ump::FormError> ShowForm(ump::ConsentForm& form, bool* dismissed = nullptr) {
        std::optional<ump::FormError> error;
        bool done = false;
        form.Show([&](std::optional<ump::FormError> e) {
            done = true;
            error = e;
        });
        // Five simulated seconds leave ample room for the default headless answer, which comes
        // about one second after the form is shown. A longer formShowDuration would need a longer
        // run here.
        m_clock.RunFor(5);
        EXPECT_TRUE(done);
        if (dismissed) *dismissed = done;
        return error;
    }

    // Members are destroyed in reverse order: the presenters go first, then the clock they were
    // built with, and the directory last. Keep the clock declared before the presenters.
    test::TempDir m_dir;
    ManualScheduler m_clock;
    std::vector<std::unique_ptr<HeadlessConsentFormPresenter>>
        m_presenters;  // outlive every UmpSim
};

TEST_F(UmpSimTest, AnEeaUserIsAskedOnceAndTheChoiceSurvivesARestart) {
    auto ump = Make();
    EXPECT_EQ(ump->GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(Update(*ump));
    EXPECT_EQ(ump->GetConsentStatus(), ConsentStatus::Required);
    EXPECT_TRUE(ump->IsConsentFormAvailable());

    auto form = LoadForm(*ump);
    ASSERT_TRUE(form);
    bool dismissed = false;
    form->Show([&](std::optional<ump::FormError> e) {
        EXPECT_FALSE(e);
        dismissed = true;
    });
    // Half a second is before the answer and the further second below takes the total to 1.5,
    // after it. The status has to stay Required as long as the form is open.
    m_clock.RunFor(0.5);
    EXPECT_FALSE(dismissed) << "the headless user takes a second to answer";
    EXPECT_EQ(ump->GetConsentStatus(), ConsentStatus::Required);
    m_clock.RunFor(1);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(ump->GetConsentStatus(), ConsentStatus::Obtained);

    // The status is read while the simulator is being made, before any update. The first simulator
    // still exists at this point, so the choice must be stored when the form is answered and not
    // when the simulator is destroyed.
    auto nextRun = Make();
    EXPECT_EQ(nextRun->GetConsentStatus(), ConsentStatus::Obtained)
        << "stored in the data directory";
    // A new update must not turn a stored choice back into Required, or the user would be asked
    // again on each start.
    EXPECT_FALSE(Update(*nextRun));
    EXPECT_EQ(nextRun->GetConsentStatus(), ConsentStatus::Obtained);
}

TEST_F(UmpSimTest, GeographyAgeAndDebugSettingsDecideStatusAndForm) {
    struct Case {
        const char* name;
        bool eea;
        bool formConfigured;
        ump::ConsentRequestParameters request;
        ConsentStatus status;
        bool formAvailable;
    };
    using ump::DebugGeography;
    // The request takes precedence over the configured region: a debug geography replaces it in
    // both directions, and a user under the age of consent is not asked even in the EEA. The last
    // row shows that status and form are separate: consent can be Required while no form exists.
    const std::vector<Case> cases = {
        {"outside the EEA", false, true, {}, ConsentStatus::NotRequired, false},
        {"EEA, under the age of consent",
         true,
         true,
         {true, std::nullopt},
         ConsentStatus::NotRequired,
         false},
        {"debug geography EEA wins",
         false,
         true,
         {false, ump::ConsentDebugSettings{DebugGeography::EEA, {""}}},
         ConsentStatus::Required,
         true},
        {"debug geography not EEA wins",
         true,
         true,
         {false, ump::ConsentDebugSettings{DebugGeography::NotEEA, {}}},
         ConsentStatus::NotRequired,
         false},
        {"EEA without a configured form", true, false, {}, ConsentStatus::Required, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsentSimSettings settings;
        settings.eea = c.eea;
        settings.formAvailable = c.formConfigured;
        auto ump = Make(settings);
        // All rows share one directory, so this simulator starts with the status the row before it
        // stored. Reset brings it back to Unknown.
        ump->Reset();
        EXPECT_FALSE(Update(*ump, c.request));
        EXPECT_EQ(ump->GetConsentStatus(), c.status);
        EXPECT_EQ(ump->IsConsentFormAvailable(), c.formAvailable);
        if (!c.formAvailable) {
            std::optional<ump::FormError> error;
            EXPECT_FALSE(LoadForm(*ump, &error));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorCode, static_cast<int>(FormErrorCode::InvalidOperation));
        }
    }
}

TEST_F(UmpSimTest, TheFormsAnswerSetsTheStatusAndTheTcfValuesThatTheNextRunFinds) {
    using Tcf = std::optional<std::string>;
    // Obtained means that the user made a choice, not that they agreed: refusing gives Obtained as
    // well, with a 0 for each purpose. Closing the form makes no choice, so the status stays
    // Required and no purposes are written.
    const struct {
        ConsentFormAnswer answer;
        ConsentStatus status;
        Tcf purposes;  // IABTCF_PurposeConsents: one digit for each of the 11 purposes
    } cases[] = {{ConsentFormAnswer::Consent, ConsentStatus::Obtained, "11111111111"},
                 {ConsentFormAnswer::DoNotConsent, ConsentStatus::Obtained, "00000000000"},
                 {ConsentFormAnswer::Close, ConsentStatus::Required, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        ConsentSimSettings settings;
        settings.formAnswer = c.answer;
        auto ump = Make(settings);
        ump->Reset();
        Update(*ump);
        auto form = LoadForm(*ump);
        ASSERT_TRUE(form);
        EXPECT_FALSE(ShowForm(*form));
        auto nextRun = Make(settings);
        // The same checks run on the simulator that showed the form and on one that only read the
        // file, so values held in memory and values stored must agree. The GDPR flag is "1" even
        // after Close, because it does not depend on the answer.
        for (UmpSim* run : {ump.get(), nextRun.get()}) {
            EXPECT_EQ(run->GetConsentStatus(), c.status);
            EXPECT_EQ(run->GetTcfValue(ump::kTcfGdprApplies), Tcf("1"));
            EXPECT_EQ(run->GetTcfValue(ump::kTcfPurposeConsents), c.purposes);
        }
    }
}

TEST_F(UmpSimTest, OutsideTheEeaTheGdprDoesNotApplyAndAResetForgetsTheTcfValues) {
    ConsentSimSettings settings;
    settings.eea = false;
    auto ump = Make(settings);
    EXPECT_EQ(ump->GetTcfValue(ump::kTcfGdprApplies), std::nullopt) << "nothing asked yet";
    Update(*ump);
    // The update itself sets this flag; no form has been loaded or shown. "0" says that the GDPR
    // does not apply, which differs from no value, the state before an update.
    EXPECT_EQ(ump->GetTcfValue(ump::kTcfGdprApplies), std::optional<std::string>("0"));
    EXPECT_EQ(ump->GetTcfValue(ump::kTcfPurposeConsents), std::nullopt);
    ump->Reset();
    EXPECT_EQ(ump->GetTcfValue(ump::kTcfGdprApplies), std::nullopt);
}

TEST_F(UmpSimTest, ARecordWithDamagedTcfValuesKeepsItsStatusAndSaysWhy) {
    // The flag is the number 1 where a string is expected, so the TCF part is dropped while the
    // readable status beside it is kept.
    std::ofstream(m_dir.Path() / UmpSim::kStateFile)
        << R"({"status": "Obtained", "tcf": {"IABTCF_gdprApplies": 1}})";
    // The capture has to exist before Make, because the record is read and the complaint logged
    // while the simulator is being made.
    LogCapture capture;
    auto ump = Make();
    EXPECT_EQ(ump->GetConsentStatus(), ConsentStatus::Obtained);
    EXPECT_EQ(ump->GetTcfValue(ump::kTcfGdprApplies), std::nullopt);
    EXPECT_TRUE(capture.Contains("\"tcf\"")) << "the key at fault is named";
    EXPECT_TRUE(capture.Contains(UmpSim::kStateFile));
}

TEST_F(UmpSimTest, AFormShowsOnceAndOnlyOneFormShowsAtATime) {
    auto ump = Make();
    Update(*ump);
    auto first = LoadForm(*ump);
    auto second = LoadForm(*ump);
    ASSERT_TRUE(first && second);
    std::vector<std::optional<ump::FormError>> answers;
    first->Show([&](auto e) { answers.push_back(e); });
    second->Show([&](auto e) { answers.push_back(e); });
    // A tenth of a second delivers the refusal of the second form but not the user's answer to the
    // first. The answers therefore arrive in the reverse order of the Show calls.
    m_clock.RunFor(0.1);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->errorCode, static_cast<int>(FormErrorCode::InvalidOperation));
    m_clock.RunFor(5);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1]) << "the first form was answered normally";

    const auto again = ShowForm(*first);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->errorCode, static_cast<int>(FormErrorCode::InvalidOperation));
}

TEST_F(UmpSimTest, FaultsAndOfflineAnswerWithErrors) {
    struct Case {
        const char* name;
        void (*configure)(ConsentSimSettings&);
        bool offline;
        FormErrorCode update;  // InternalError/InternetError, or TimeOut standing for "no error"
        FormErrorCode load;
        FormErrorCode show;
    };
    // Lets the table hold "no error" in a plain FormErrorCode column. No row may expect a real
    // TimeOut, since the two could not be told apart.
    constexpr auto kNone = FormErrorCode::TimeOut;
    const std::vector<Case> cases = {
        {"update error", [](ConsentSimSettings& s) { s.updateError = true; }, false,
         FormErrorCode::InternalError, kNone, kNone},
        {"form load error", [](ConsentSimSettings& s) { s.formLoadError = true; }, false, kNone,
         FormErrorCode::InternalError, kNone},
        {"show error", [](ConsentSimSettings& s) { s.showError = true; }, false, kNone, kNone,
         FormErrorCode::InternalError},
        {"offline", [](ConsentSimSettings&) {}, true, FormErrorCode::InternetError,
         FormErrorCode::InternetError, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsentSimSettings settings;
        c.configure(settings);
        auto ump = Make(settings, c.offline);
        ump->Reset();
        const auto updateError = Update(*ump);
        // An empty error is mapped to kNone, so success and failure go through the same
        // comparison.
        EXPECT_EQ(updateError ? updateError->errorCode : static_cast<int>(kNone),
                  static_cast<int>(c.update));
        if (c.offline || c.update != kNone) {
            // A failed update leaves the status where it was; the form may still be tried.
            EXPECT_EQ(ump->GetConsentStatus(), ConsentStatus::Unknown);
        }
        std::optional<ump::FormError> loadError;
        auto form = LoadForm(*ump, &loadError);
        if (c.load != kNone) {
            ASSERT_TRUE(loadError);
            EXPECT_EQ(loadError->errorCode, static_cast<int>(c.load));
            // A failed load leaves nothing to show, so the show column of such a row is not
            // reached.
            continue;
        }
        if (!form) continue;  // an update error leaves no form available
        const auto showError = ShowForm(*form);
        EXPECT_EQ(showError ? showError->errorCode : static_cast<int>(kNone),
                  static_cast<int>(c.show));
    }
}

TEST_F(UmpSimTest, ANeverAnsweringServiceLeavesNothingToRelease) {
    ConsentSimSettings settings;
    settings.neverAnswer = true;
    auto ump = Make(settings);
    ump->Update({}, [](auto) { ADD_FAILURE() << "no answer expected"; });
    ump->LoadConsentForm([](auto, auto) { ADD_FAILURE() << "no answer expected"; });
    // The count is taken without advancing the clock: no answer may even be scheduled, so no
    // callback is left waiting when the simulator goes away. The Update helper is not used because
    // it insists on an answer.
    EXPECT_EQ(m_clock.PendingCount(), 0u);
}

TEST_F(UmpSimTest, ResetForgetsTheStoredStatusAndADamagedFileIsReported) {
    auto ump = Make();
    Update(*ump);
    auto form = LoadForm(*ump);
    ASSERT_TRUE(form);
    ShowForm(*form);
    ASSERT_EQ(ump->GetConsentStatus(), ConsentStatus::Obtained);
    ump->Reset();
    EXPECT_EQ(ump->GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(ump->IsConsentFormAvailable());
    // A newly made simulator is Unknown too, so Reset has to clear the stored record and not just
    // the status in memory.
    EXPECT_EQ(Make()->GetConsentStatus(), ConsentStatus::Unknown);

    std::ofstream(m_dir.Path() / UmpSim::kStateFile) << "{oops";
    LogCapture capture;
    EXPECT_EQ(Make()->GetConsentStatus(), ConsentStatus::Unknown);
    EXPECT_TRUE(capture.Contains(UmpSim::kStateFile));
    // One damaged file gives exactly one error entry; the simulator then carries on as if nothing
    // had been stored.
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace lh::sdk::sim
