#pragma once

#include "text/recovery_keeper.h"

#include <QList>

// A wait that runs out only when the test says so.
class ManualDelay : public text::Delay
{
public:
    void restart() override
    {
        running = true;
        ++restarts;
    }
    void stop() override { running = false; }
    // Ends the wait as the timer would.
    void elapse()
    {
        if (!running)
            return;
        running = false;
        elapsed();
    }

    bool running = false;
    int restarts = 0;
};

// Answers the restore question from a script (an empty script answers no) and keeps what it was
// asked.
class ScriptedQuestion : public text::RestoreQuestion
{
public:
    bool restore(QWidget *, const text::RestoreOffer &offer) override
    {
        offers << offer;
        return !answers.isEmpty() && answers.takeFirst();
    }

    QList<bool> answers;
    QList<text::RestoreOffer> offers;
};

// A recovery setup for one window whose seams the test holds.
struct ScriptedRecovery
{
    explicit ScriptedRecovery(const QString &folder, QList<bool> answers = {})
    {
        auto d = std::make_unique<ManualDelay>();
        auto q = std::make_unique<ScriptedQuestion>();
        delay = d.get();
        question = q.get();
        question->answers = std::move(answers);
        recovery = {folder, std::move(d), std::move(q)};
    }
    text::Recovery take() { return std::move(recovery); }

    ManualDelay *delay;
    ScriptedQuestion *question;
    text::Recovery recovery;
};
