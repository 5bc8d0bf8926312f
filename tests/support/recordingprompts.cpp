/*
 * Stands in for the user: each request is recorded, then answered at once from queues the test
 * filled.
 */
#include "recordingprompts.h"

Prompts::Answer RecordingPrompts::message(const QString& caption, const QString& text, Icon icon,
                                          Buttons buttons, const QString& informative)
{
    boxes.append({caption, text, icon, buttons, informative});
    if (callLog != nullptr)
        callLog->emplace_back("box");
    // An Ok box takes nothing from the queue: with one No queued, the next question still gets it.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return yesNoAnswers.isEmpty() ? Answer::Yes : yesNoAnswers.takeFirst();
}

QString RecordingPrompts::openFile(const QString& title, const QString& filter,
                                   const QString& startFolder)
{
    choosers.append({title, filter, startFolder});
    return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
}

QStringList RecordingPrompts::texts() const
{
    QStringList out;
    for (const Box& b : boxes)
        out << b.text;
    return out;
}

// Forgets the records only: unused answers, chosen files and callLog stay.
void RecordingPrompts::clear()
{
    boxes.clear();
    choosers.clear();
}
