// Platform services for window tests: records every call and answers from a queue.
#pragma once

#include "gui/base/platform.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zvtest {

struct BoxCall {
    zv::Text text; // GBK, as the program passed it
    int style;
    zv::Text title;
    zv::Text checkText = {}; // the check box under the text, when it had one
};

class FakePlatform : public zv::Platform {
  public:
    int MessageBox(const zv::Text& text, int style, const zv::Text& title = {}) override {
        return Answer({text, style, title});
    }
    // Ticked as checks answers, in turn (not ticked when none is queued).
    int MessageBoxWithCheck(const zv::Text& text, int style, const zv::Text& checkText,
                            bool& checked, const zv::Text& title = {}) override {
        checked = !checks.empty() && checks.front();
        if (!checks.empty()) checks.pop_front();
        return Answer({text, style, title, checkText});
    }
    bool OpenUrl(const zv::Text& url) override {
        urls.push_back(url);
        return browserOpens;
    }
    zv::Text OpenFileName(QWidget*, const zv::Text& caption, const zv::Text& filter) override {
        dialogs.push_back(caption + "|" + filter);
        if (files.empty()) {
            ADD_FAILURE() << "a file dialog was opened with no answer queued";
            return {};
        }
        zv::Text f = files.front();
        files.pop_front();
        return f;
    }
    // Answered from the same queue as the open-file dialog.
    zv::Text SaveFileName(QWidget* parent, const zv::Text& caption, const zv::Text& filter,
                          const zv::Text& suggested) override {
        return OpenFileName(parent, "save|" + caption + "|" + suggested, filter);
    }
    // Answered from texts: a text typed and confirmed, or nothing for a cancel.
    std::optional<QString> AskText(QWidget*, const zv::Text& title, const zv::Text& prompt,
                                   const QString& initial) override {
        asked.push_back({title, prompt, initial});
        if (texts.empty()) {
            ADD_FAILURE() << "a text was asked for with no answer queued";
            return std::nullopt;
        }
        const bool confirmed = texts.front().has_value();
        const QString typed = texts.front().value_or(QString());
        texts.pop_front();
        if (!confirmed) return std::nullopt;
        return typed;
    }
    void EndProgram() override { ++ends; }
    bool Ending() const override { return ends > 0; }
    bool CanNotify() override { return notifies; }
    void Notify(const zv::Notice& notice) override { notices.push_back(notice); }

    std::vector<BoxCall> boxes;
    std::deque<int> answers;
    std::deque<bool> checks;
    std::vector<zv::Text> urls;
    bool browserOpens = true; // what OpenUrl answers
    std::vector<zv::Text> dialogs;
    std::deque<zv::Text> files;
    struct Asked {
        zv::Text title, prompt;
        QString initial;
    };
    std::vector<Asked> asked;
    std::deque<std::optional<QString>> texts;
    std::function<void(const BoxCall&)> onBox;
    int ends = 0;
    bool notifies = true; // what CanNotify answers
    std::vector<zv::Notice> notices;

  private:
    int Answer(const BoxCall& call) {
        boxes.push_back(call);
        if (onBox) onBox(boxes.back());
        // A box with only an OK button needs no answer; a question does.
        if ((call.style & 0x0F) == 0) return zv::kOk;
        if (answers.empty()) {
            ADD_FAILURE() << "a question was asked with no answer queued";
            return zv::kCancel;
        }
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace zvtest
