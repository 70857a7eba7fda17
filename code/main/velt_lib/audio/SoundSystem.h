#pragma once
// The positional sound system as the shell drives it. First form: no device is opened yet.

class SoundSystem {
public:
    void Init() {}
    void Update() {}
    void Shutdown() {}
};

extern SoundSystem soundSystem;
