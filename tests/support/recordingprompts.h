#pragma once

#include "platform/core/prompts.h"

#include <QList>
#include <QStringList>

#include <string>
#include <vector>

// Test double: records every box and chooser, answers from a script.
class RecordingPrompts : public Prompts
{
public:
    struct Box
    {
        QString caption;
        QString text;
        Icon icon;
        Buttons buttons;
        QString informative; // the second line; empty when the box has none
    };
    struct Chooser
    {
        QString title;
        QString filter;
        QString startFolder;
    };

    Answer message(const QString& caption, const QString& text, Icon icon,
                   Buttons buttons = Buttons::Ok, const QString& informative = {}) override;
    QString openFile(const QString& title, const QString& filter,
                     const QString& startFolder) override;

    // Answers for Yes/No boxes, used in order; Yes once the list is used up.
    QList<Answer> yesNoAnswers;
    // Paths the chooser returns, used in order; empty (cancel) once used up.
    QStringList chosenFiles;

    QList<Box> boxes;
    QList<Chooser> choosers;
    // When set, each box also adds "box" to it: a link's calls (SimulatedLink::calls), to see
    // a box among the reader calls in the order they came.
    std::vector<std::string>* callLog = nullptr;

    [[nodiscard]] QStringList texts() const;
    void clear();
};
