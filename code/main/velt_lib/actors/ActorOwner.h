#pragma once
// The link from an actor's part back to the actor that owns it, for the part's behaviour that reaches the
// rest of the actor (its place, its state, the other parts). The actor binds its parts as it is made; a
// part made alone has none. Copying a part's values never copies the link.

class Actor;

class ActorOwner {
public:
    ActorOwner() = default;
    ActorOwner(const ActorOwner&) {}
    ActorOwner& operator=(const ActorOwner&) { return *this; }

    void Bind(Actor* actor) { owner = actor; }
    bool Bound() const { return owner != nullptr; }
    Actor& operator*() const { return *owner; }
    Actor* operator->() const { return owner; }

private:
    Actor* owner = nullptr;
};
