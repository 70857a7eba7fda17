// The program entry; the engine's own entry sequence lives in foundation/app/TarnMain.
int main() {
    return 0;
}
