#pragma once

#include "platform/core/atomicsave.h"
#include "platform/core/fileproblem.h"
#include "platform/core/profilefile.h"

#include <QString>

#include <functional>

// Modal message boxes and the open-file chooser, behind an interface so that tests can
// record what the operator would have seen and script the answers.
class Prompts
{
public:
    enum class Icon
    {
        None,
        Error,
        Information,
        Question
    };
    enum class Buttons
    {
        Ok,
        YesNo
    }; // YesNo: Yes is the default button
    enum class Answer
    {
        Ok,
        Yes,
        No
    };

    virtual ~Prompts() = default;

    // `informative`: a second, smaller line under the text (which file, which port, why);
    // none when empty.
    virtual Answer message(const QString& caption, const QString& text, Icon icon,
                           Buttons buttons = Buttons::Ok, const QString& informative = {}) = 0;

    // filter in Qt's form, e.g. "Plik danych (*.txt);;Wszystkie pliki (*.*)".
    // Returns the chosen full path, or an empty text when the operator cancelled.
    virtual QString openFile(const QString& title, const QString& filter,
                             const QString& startFolder) = 0;
};

// The question both data file saves ask before they replace an existing file ("Uwaga", Yes and
// No, the question icon, the file named in the second line); true when the operator answered
// Yes.
[[nodiscard]] inline bool confirmOverwrite(Prompts& prompts, const QString& path)
{
    return prompts.message(QStringLiteral("Uwaga"),
                           QStringLiteral(" Czy nadpisać istniejący plik?"),
                           Prompts::Icon::Question, Prompts::Buttons::YesNo,
                           fileLine(path, {})) == Prompts::Answer::Yes;
}

// Before a data file save of `path`: whether it may go ahead. A name the save would refuse
// (checkSaveTarget: no regular file, a link not to follow) is refused at once, with the file
// box's second line in `line`; an existing file goes only with the operator's Yes to
// confirmOverwrite (`line` stays empty: the answer is the operator's own). An empty name goes
// ahead, for the save to refuse.
[[nodiscard]] inline bool confirmSave(Prompts& prompts, const QString& path, QString& line)
{
    if (path.isEmpty())
        return true;
    QString target;
    if (const FileProblem problem = checkSaveTarget(path, target); !problem.ok()) {
        line = fileLine(path, problem.reason());
        return false;
    }
    return !ProfileFile::fileExists(path) || confirmOverwrite(prompts, path);
}

// "Zapis do pliku" of a page, the same on both: confirmSave, then `save` of the file at `path`.
// `line` is then the file box's second line: why the save was refused or failed, what a save
// that went through could not keep (its note), or nothing. True when the file was saved.
[[nodiscard]] inline bool confirmAndSave(Prompts& prompts, const QString& path, QString& line,
                                         const std::function<FileResult(const QString&)>& save)
{
    line.clear();
    if (!confirmSave(prompts, path, line))
        return false;
    const FileResult result = save(path);
    if (!result.ok())
        line = fileLine(path, result.problem.reason());
    else if (!result.note.isEmpty())
        line = fileLine(path, result.note);
    return result.ok();
}
