// Fakes for the tray controller's tests: overlay, icon, timer, hotkey and box, recording in order.

#pragma once

#include "core/fixed_behaviour.h"
#include "tray/hotkey.h"
#include "tray/message_box.h"
#include "tray/overlay_control.h"
#include "tray/timer.h"
#include "tray/tray_icon.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace zorvend::test {

// What the fakes were asked to do, in order.
using CallLog = std::vector<std::string>;

class FakeOverlay : public OverlayControl {
public:
    void ResetFrame() override { ++resets; }
    void SetVisible(bool visible) override
    {
        // Only hides can fail: each failing hide uses up one of failHides and leaves visible_ as
        // it was, so failHides = 2 makes the next two hides throw and the third succeed.
        if (!visible && failHides > 0) {
            --failHides;
            throw std::runtime_error("hide failed");
        }
        visible_ = visible;
    }
    bool Visible() const override { return visible_; }

    bool visible_ = false;
    int resets = 0;
    int failHides = 0;
};

class FakeTrayIcon : public TrayIcon {
public:
    explicit FakeTrayIcon(CallLog& log) : log_(log) { }
    void SetVisible(bool visible) override
    {
        log_.push_back(visible ? "icon.Show" : "icon.Hide");
        // The call is logged before it can throw, so a failed removal still shows in the log;
        // failRemove is never cleared, so every hide throws while it is set.
        if (!visible && failRemove)
            throw std::runtime_error(kTrayIconRemoveFailedText);
        visible_ = visible;
    }
    void ShowMessage(const std::string& title, const std::string& text) override
    {
        log_.push_back("icon.ShowMessage " + title + ": " + text);
    }

    bool visible_ = false;
    bool failRemove = false;

private:
    // Held by reference: the log passed in must outlive the fake.
    CallLog& log_;
};

// Counts the starts that begin a new phase; a start of a running timer is none.
class FakeTimer : public Timer {
public:
    void Start() override
    {
        // Start, Start, Stop, Start leaves phases at 2.
        if (!running)
            ++phases;
        running = true;
    }
    void Stop() override { running = false; }

    bool running = false;
    int phases = 0;
};

class FakeHotkey : public Hotkey {
public:
    // The name tells apart several hotkeys writing to one shared log.
    explicit FakeHotkey(CallLog& log, std::string name = "hotkey") : log_(log), name_(std::move(name)) { }
    bool Register() override
    {
        // Logged whether or not registration succeeds; the result is just `available`.
        log_.push_back(name_ + ".Register");
        return available;
    }
    void Unregister() override { log_.push_back(name_ + ".Unregister"); }

    bool available = true;

private:
    CallLog& log_;
    std::string name_;
};

struct ShownBox {
    std::string caption;
    std::string text;
    MessageIcon icon;
    // Lets tests compare the whole recorded list of boxes with one expectation.
    friend bool operator==(const ShownBox&, const ShownBox&) = default;
};

class FakeMessageBox : public MessageBox {
public:
    void Show(const std::string& caption, const std::string& text, MessageIcon icon) override
    {
        shown.push_back({caption, text, icon});
    }

    std::vector<ShownBox> shown;
};

} // namespace zorvend::test
