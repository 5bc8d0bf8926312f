#pragma once

#include <QString>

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
