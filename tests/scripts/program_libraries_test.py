"""The game program starts without the video libraries: they, and the hundred libraries they need, are
opened the first time a video plays. Fails when the program names one of them as a library it needs."""
import subprocess
import sys

program = sys.argv[1]
dynamic = subprocess.run(["readelf", "-d", program], check=True, capture_output=True, text=True).stdout
needed = [line.split("[", 1)[1].split("]", 1)[0] for line in dynamic.splitlines() if "(NEEDED)" in line]
if not needed:
    sys.exit(f"{program} names no needed library: not a dynamically linked program?")
video = [name for name in needed if name.startswith(("libavformat", "libavcodec", "libavutil", "libswscale",
                                                      "libswresample"))]
if video:
    sys.exit(f"{program} loads the video libraries at start: {', '.join(video)}")
print(f"{program}: {len(needed)} libraries needed, none of the video libraries")
