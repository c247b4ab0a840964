// The annotation tools' dialogs and message boxes answered by a script: each expected dialog gets a
// function that acts as the user (types, selects, clicks) and ends it with OK or Cancel; each expected
// message box gets its answer. A dialog or box the script did not expect fails the test.
#pragma once

#include "annotation/framework/dialogs/AnnotationUi.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <typeinfo>

class ScriptedAnnotationUi : public mervok::tarn::annotation::IAnnotationUi {
public:
    using DialogResult = mervok::tarn::annotation::DialogResult;
    using MessageBoxAnswer = mervok::tarn::annotation::MessageBoxAnswer;

    struct ShownMessage {
        std::string text;
        mervok::tarn::annotation::MessageBoxButtons buttons;
        mervok::tarn::annotation::MessageBoxIcon icon;
    };

    ~ScriptedAnnotationUi() override
    {
        EXPECT_TRUE(m_dialogs.empty()) << m_dialogs.size() << " scripted dialogs were never opened";
        EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " scripted message boxes were never shown";
    }

    // The next dialog must be a Dialog. It is initialised as on showing; the script acts on it and returns
    // Ok (OK is pressed: the dialog must accept its entries) or Cancel.
    template <typename Dialog>
    void ExpectDialog(std::function<DialogResult(Dialog&)> script)
    {
        m_dialogs.push_back([script](mervok::tarn::annotation::CDialogModel& dialog) {
            auto* typed = dynamic_cast<Dialog*>(&dialog);
            if (!typed) {
                ADD_FAILURE() << "a " << typeid(dialog).name() << " opened where a " << typeid(Dialog).name()
                              << " was expected";
                return DialogResult::Cancel;
            }
            return script(*typed);
        });
    }
    void ExpectMessageBox(MessageBoxAnswer answer) { m_answers.push_back(answer); }

    const std::vector<ShownMessage>& Messages() const { return m_messages; }
    int OpenedDialogs() const { return m_opened; }

    MessageBoxAnswer MessageBox(const std::string& text, mervok::tarn::annotation::MessageBoxButtons buttons,
                                mervok::tarn::annotation::MessageBoxIcon icon) override
    {
        m_messages.push_back({text, buttons, icon});
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected message box: " << text;
            return MessageBoxAnswer::Ok;
        }
        const MessageBoxAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

protected:
    DialogResult Run(mervok::tarn::annotation::CDialogModel& dialog) override
    {
        ++m_opened;
        if (m_dialogs.empty()) {
            ADD_FAILURE() << "unexpected dialog " << typeid(dialog).name();
            return DialogResult::Cancel;
        }
        auto script = std::move(m_dialogs.front());
        m_dialogs.pop_front();
        dialog.OnInitDialog();
        const DialogResult result = script(dialog);
        if (result == DialogResult::Ok && !dialog.OnOK()) {
            const auto refusal = dialog.TakeRefusal();
            ADD_FAILURE() << "OK was refused: " << (refusal ? refusal->message : std::string());
            return DialogResult::Cancel;
        }
        return result;
    }

private:
    std::deque<std::function<DialogResult(mervok::tarn::annotation::CDialogModel&)>> m_dialogs;
    std::deque<MessageBoxAnswer> m_answers;
    std::vector<ShownMessage> m_messages;
    int m_opened = 0;
};
