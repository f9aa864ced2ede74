On Error Resume Next
My.close
My.deleteLater
x = My.objectName
My.objectName = "y"
My.setParent Nothing
x = My.[_q_secret]
x = My.Child.objectName & My.Visible
Err.Raise 32767
x = Err.Number
