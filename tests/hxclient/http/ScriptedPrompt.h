/*
 * Plays back queued answers, one for each question in order, with a mutex around both the queue
 * and the record of questions.
 */
#pragma once
// An authentication prompt that answers from a script and records each question.

#include "hxclient/http/HttpAuthPrompt.h"

#include <QMutex>
#include <QMutexLocker>

#include <deque>
#include <vector>

class TScriptedPrompt : public IHttpAuthPrompt {
public:
    struct TAnswer {
        bool Ok;
        QString User;
        QString Password;
    };
    bool Ask(const THttpAuthQuestion& question, QString& userName, QString& password) override
    {
        QMutexLocker locker(&Lock);
        Questions.push_back(question);
        // A script that has run out refuses and leaves userName and password untouched; the
        // question is already recorded.
        if (Answers.empty())
            return false;
        const TAnswer a = Answers.front();
        Answers.pop_front();
        userName = a.User;
        password = a.Password;
        return a.Ok;
    }
    QMutex Lock;
    std::deque<TAnswer> Answers;
    std::vector<THttpAuthQuestion> Questions;
};
