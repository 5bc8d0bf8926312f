#pragma once

#include "platform/core/prompts.h"
#include "platform/files/atomicsave.h"
#include "platform/files/fileproblem.h"
#include "platform/files/profilefile.h"

#include <QString>

#include <functional>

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
