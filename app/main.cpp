#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quorvane");

  QMainWindow frame;
  frame.setWindowTitle("Quorvane");
  auto* mdi = new QMdiArea(&frame);
  frame.setCentralWidget(mdi);
  frame.resize(1024, 700);
  frame.show();
  return QApplication::exec();
}
