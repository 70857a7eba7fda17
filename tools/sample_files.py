"""What the sample game's generators share: the repository root they write under (the one given on the
command line, or the repository the generator stands in), the header line of a generated text, and the
writers that give the same bytes on every run. A generator puts tools/ on its path to import it, after
setting sys.dont_write_bytecode, so that nothing of it lands in the tree."""

import os
import subprocess
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))


def data_folder():
    """The data/ folder the generator writes into: under the root its first argument names, or the
    repository's own."""
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(TOOLS)
    return os.path.join(root, "data")


def header(generator):
    """The first line of a text the generator writes, with a %s for what the file holds."""
    return "// %%s: made by tools/%s.\n" % os.path.relpath(os.path.abspath(generator), TOOLS).replace(os.sep, "/")


def write(path, text, encoding="ascii"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n", encoding=encoding) as f:
        f.write(text)


def write_local(data, language, file, text):
    """One of the game's texts in a language ("en" or another), its file named as the game names it
    ("dialogs\\x.txt"): English under data/local, another language under data/local/<language>, each in its
    code page as its strings.txt. Gives the path written."""
    folder = os.path.join(data, "local") if language == "en" else os.path.join(data, "local", language)
    path = os.path.join(folder, *file.split("\\"))
    write(path, text + "\n", "ascii" if language == "en" else "cp1250")
    return path


def magick(*args):
    subprocess.run(["convert", *args], check=True)


def tga(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # No creation date or software name in the header: the same bytes every run. The rows are written top row
    # first, and the header must say so (ImageMagick leaves that bit clear unless told the orientation).
    return ["-define", "tga:write-comment=false", "-compress", "None", "-orient", "TopLeft", "TGA:" + path]


def sox(*args):
    subprocess.run(["sox", "-D", "-V1", "-R", *args], check=True)
